// The title catalogue and the document table the main window must show and open: the one copy
// every test reads, row by row in the order the program holds them.
//
//   expected::genesisTitles ...       each system's title keys, in the order they are added;
//                                     titles(genesisTitles) as a QStringList
//   expected::shownAsListed(titles)   the same keys in the order the list box shows them
//   expected::menuChoices, dropDownChoices   which source lists which system and titles
//   expected::documents               the 54 rows of the document table, in order, each with a
//                                     source that lists its title ("" for the nine none lists)
//   expected::commandLineOf(title)    the row's command line, "" for a text that is no key
//   expected::offeredTitles()         the 45 titles the window offers, system by system
// The tables are constants, made before any code runs, so a test's own constants may use them.
#pragma once

#include <QString>
#include <QStringList>

#include <span>

namespace expected {

using Titles = std::span<const char *const>;

inline constexpr const char *genesisTitles[] = {          // also the list at start
    "Jurassic Park", "Sonic the Hedgehog", "Sonic the Hedgehog II", "Altered Beast", "Super Hang On",
    "Super Thunder Blade", "Golden Axe", "Golden Axe II", "NHL Hockey", "Sonic the Hedgehog III",
    "Mortal Kombat", "Sonic and Knuckles", "Beavis and Butthead", "Streets of Rage II",
    "Ecco the Dolphin ", "Immortal, The", "Ecco 2: The Tides of Time", "Sonic Spinball",
    "Chakan, the Forever Man", "Chuck Rock II: Son of Chuck", "Krusty's Super Fun House",
    "Shadow of the Beast",
};
inline constexpr const char *segaCdTitles[] = {
    "Spiderman vs. The Kingpin", "Sonic CD", "Sewer Shark", "Secret of Monkey Island, The",
    "Ecco the Dolphin", "Night Trap", "Black Hole Assault", "Ground Zero, Texas", "Double Switch",
    "Mortal Kombat ", "Terminator", "Brutal", "Dracula",
};
inline constexpr const char *dropDown32xTitles[] = { "Doom " };
inline constexpr const char *menu32xTitles[] = { "Doom ", "Cosmic Carnage" };
inline constexpr const char *dosTitles[] = {
    "Wolfenstein 3-D", "Blake Stone, Aliens of Gold", "Spear of Destiny", "Doom",
    "Doom II, Hell on Earth", "7th Guest (CD)",
};
inline constexpr const char *windowsTitles[] = { "Minesweeper", "Solitaire" };     // from the menu only
inline constexpr const char *dropDownEntries[] = { "Sega Genesis", "Sega CD", "Sega 32X", "DOS" };

struct SystemChoice {
    const char *source;                         // a Select menu item, or a drop-down entry
    const char *system;                         // nullptr: choosing it changes nothing
    Titles titles;
};
inline constexpr SystemChoice menuChoices[] = {          // top to bottom
    { "mnuSelectGen",    "Sega Genesis", genesisTitles },
    { "mnuSelectCD",     "Sega CD",      segaCdTitles },
    { "mnuSelect32X",    "Sega 32X",     menu32xTitles },
    { "mnuSelectSaturn", nullptr,        {} },             // shown, does nothing
    { "mnuSelectDos",    "DOS",          dosTitles },
    { "mnuSelectWin",    "Windows",      windowsTitles },
};
inline constexpr SystemChoice dropDownChoices[] = {      // in the order they are added
    { "Sega Genesis", "Sega Genesis", genesisTitles },
    { "Sega CD",      "Sega CD",      segaCdTitles },
    { "Sega 32X",     "Sega 32X",     dropDown32xTitles },
    { "DOS",          "DOS",          dosTitles },
};

struct DocumentRow {
    int row;
    const char *title;
    const char *commandLine;
    const char *listedBy;                       // a source that lists the title; "" for none
};
// Title key, command line, and a source that lists the title: the nine rows with "" are in no list.
inline constexpr DocumentRow documents[] = {
    {  1, "Secret of Monkey Island, The", R"(write.exe c:\hintro\monkey.wri)",     "mnuSelectCD"  },
    {  2, "Sonic the Hedgehog",           R"(notepad.exe c:\hintro\sonic.txt)",    "mnuSelectGen" },
    {  3, "Sonic the Hedgehog II",        R"(notepad.exe c:\hintro\sonic2.txt)",   "mnuSelectGen" },
    {  4, "Sonic the Hedgehog III",       R"(notepad.exe c:\hintro\sonic3.txt)",   "mnuSelectGen" },
    {  5, "Super Hang On",                R"(notepad.exe c:\hintro\Hang_on.txt)",  "mnuSelectGen" },
    {  6, "Super Thunder Blade",          R"(notepad.exe c:\hintro\Blade.txt)",    "mnuSelectGen" },
    {  7, "Golden Axe",                   R"(notepad.exe c:\hintro\gold_ax.txt)",  "mnuSelectGen" },
    {  8, "Golden Axe II",                R"(notepad.exe c:\hintro\gold_ax2.txt)", "mnuSelectGen" },
    {  9, "Mortal Kombat",                R"(notepad.exe c:\hintro\Mortal.txt)",   "mnuSelectGen" },
    { 10, "Mortal Kombat II",             R"(notepad.exe c:\hintro\mortal2.txt)",  ""             },
    { 11, "Jurassic Park",                R"(notepad.exe c:\hintro\jurassic.txt)", "mnuSelectGen" },
    { 12, "NHL Hockey",                   R"(notepad.exe c:\hintro\Hockey.txt)",   "mnuSelectGen" },
    { 13, "Altered Beast",                R"(notepad.exe c:\hintro\altered.txt)",  "mnuSelectGen" },
    { 14, "Spiderman vs. The Kingpin",    R"(notepad.exe c:\hintro\spider.txt)",   "mnuSelectCD"  },
    { 15, "Myst (CD)",                    R"(notepad.exe c:\hintro\myst.txt)",     ""             },
    { 16, "7th Guest (CD)",               R"(notepad.exe c:\hintro\7guest.txt)",   "mnuSelectDos" },
    { 17, "Doom",                         R"(notepad.exe c:\hintro\doom.txt)",     "mnuSelectDos" },
    { 18, "Doom II, Hell on Earth",       R"(notepad.exe c:\hintro\doom2.txt)",    "mnuSelectDos" },
    { 19, "Sonic CD",                     R"(notepad.exe c:\hintro\cdsonic.txt)",  "mnuSelectCD"  },
    { 20, "Ground Zero, Texas",           R"(notepad.exe c:\hintro\texas.txt)",    "mnuSelectCD"  },
    { 21, "Sewer Shark",                  R"(notepad.exe c:\hintro\sewer.txt)",    "mnuSelectCD"  },
    { 22, "Night Trap",                   R"(notepad.exe c:\hintro\Nitetrap.txt)", "mnuSelectCD"  },
    { 23, "Ecco the Dolphin",             R"(notepad.exe c:\hintro\eccocd.txt)",   "mnuSelectCD"  },
    { 24, "Black Hole Assault",           R"(notepad.exe c:\hintro\assault.txt)",  "mnuSelectCD"  },
    { 25, "Doom ",                        R"(notepad.exe c:\hintro\doom32x.txt)",  "mnuSelect32X" },   // ends in a space
    { 26, "Cosmic Carnage",               R"(notepad.exe c:\hintro\cosmic.txt)",   "mnuSelect32X" },
    { 27, "Sonic and Knuckles",           R"(notepad.exe c:\hintro\knuckles.txt)", "mnuSelectGen" },
    { 28, "Beavis and Butthead",          R"(notepad.exe c:\hintro\beavis.txt)",   "mnuSelectGen" },
    { 29, "Streets of Rage II",           R"(notepad.exe c:\hintro\street2.txt)",  "mnuSelectGen" },
    { 30, "Double Switch",                R"(notepad.exe c:\hintro\switch.txt)",   "mnuSelectCD"  },
    { 31, "Ecco the Dolphin ",            R"(notepad.exe c:\hintro\ecco.txt)",     "mnuSelectGen" },   // ends in a space
    { 32, "Mortal Kombat ",               R"(notepad.exe c:\hintro\mortalcd.txt)", "mnuSelectCD"  },   // ends in a space
    { 33, "Streets of Rage",              R"(notepad.exe c:\hintro\street.txt)",   ""             },
    { 34, "Ecco 2: The Tides of Time",    R"(notepad.exe c:\hintro\ecco2.txt)",    "mnuSelectGen" },
    { 35, "Immortal, The",                R"(notepad.exe c:\hintro\immortal.txt)", "mnuSelectGen" },
    { 36, "Chuck Rock II: Son of Chuck",  R"(notepad.exe c:\hintro\chuck2.txt)",   "mnuSelectGen" },
    { 37, "Chakan, the Forever Man",      R"(notepad.exe c:\hintro\chakan.txt)",   "mnuSelectGen" },
    { 38, "Humans, The",                  R"(notepad.exe c:\hintro\humans.txt)",   ""             },
    { 39, "Cool Spot",                    R"(notepad.exe c:\hintro\coolspot.txt)", ""             },
    { 40, "Krusty's Super Fun House",     R"(notepad.exe c:\hintro\krusty.txt)",   "mnuSelectGen" },
    { 41, "Simpsons, The",                R"(notepad.exe c:\hintro\simpsons.txt)", ""             },
    { 42, "Shadow of the Beast",          R"(notepad.exe c:\hintro\Beast.txt)",    "mnuSelectGen" },
    { 43, "Spear of Destiny",             R"(notepad.exe c:\hintro\spear.txt)",    "mnuSelectDos" },
    { 44, "Wolfenstein 3-D",              R"(notepad.exe c:\hintro\wolf3d.txt)",   "mnuSelectDos" },
    { 45, "Prize Fighter",                R"(notepad.exe c:\hintro\pfighter.txt)", ""             },
    { 46, "Blake Stone, Aliens of Gold",  R"(notepad.exe c:\hintro\Bstone.txt)",   "mnuSelectDos" },
    { 47, "Minesweeper",                  R"(notepad.exe c:\hintro\mineswep.txt)", "mnuSelectWin" },
    { 48, "Solitaire",                    R"(notepad.exe c:\hintro\solitare.txt)", "mnuSelectWin" },
    { 49, "Sonic Spinball",               R"(notepad.exe c:\hintro\spinball.txt)", "mnuSelectGen" },
    { 50, "Brutal",                       R"(notepad.exe c:\hintro\Brutal.txt)",   "mnuSelectCD"  },
    { 51, "Dracula",                      R"(notepad.exe c:\hintro\dracula.txt)",  "mnuSelectCD"  },
    { 52, "Terminator",                   R"(notepad.exe c:\hintro\terminat.txt)", "mnuSelectCD"  },
    { 53, "Mansion of Hidden Souls",      R"(notepad.exe c:\hintro\mansion.txt)",  ""             },
    { 54, "Sim Ant",                      R"(notepad.exe c:\hintro\simant.txt)",   ""             },
};

QStringList titles(Titles keys);
QString commandLineOf(const QString &title);
// The list box's order: letters without regard to case and after any space, digit or mark;
// a text before every longer text it begins.
bool listsBefore(const QString &a, const QString &b);
QStringList shownAsListed(Titles keys);

// The titles the window offers: each system the Select menu lists, in its order, with every
// title that its menu item or its drop-down entry lists, in the list box's order.
struct Offered {
    QString system;
    QString key;
};
QList<Offered> offeredTitles();

} // namespace expected
