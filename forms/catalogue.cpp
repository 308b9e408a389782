// The title catalogue and the document table, and the titles the window offers from them.
#include "catalogue.h"

#include "listorder.h"

#include <algorithm>

namespace {

// ---- title catalogue ----
// Each list in the order its titles are added; the list box shows them sorted.
// Where one game is on two systems, a trailing space tells its two titles apart.

constexpr const char *kGenesisTitles[] = {
    "Jurassic Park", "Sonic the Hedgehog", "Sonic the Hedgehog II", "Altered Beast",
    "Super Hang On", "Super Thunder Blade", "Golden Axe", "Golden Axe II", "NHL Hockey",
    "Sonic the Hedgehog III", "Mortal Kombat", "Sonic and Knuckles", "Beavis and Butthead",
    "Streets of Rage II",
    "Ecco the Dolphin ",                            // ends in a space: the Sega CD one has none
    "Immortal, The", "Ecco 2: The Tides of Time", "Sonic Spinball", "Chakan, the Forever Man",
    "Chuck Rock II: Son of Chuck", "Krusty's Super Fun House", "Shadow of the Beast",
};
constexpr const char *kSegaCdTitles[] = {
    "Spiderman vs. The Kingpin", "Sonic CD", "Sewer Shark", "Secret of Monkey Island, The",
    "Ecco the Dolphin", "Night Trap", "Black Hole Assault", "Ground Zero, Texas", "Double Switch",
    "Mortal Kombat ",                               // ends in a space: the Genesis one has none
    "Terminator", "Brutal", "Dracula",
};
constexpr const char *kDropDown32xTitles[] = {
    "Doom ",                                        // ends in a space: "Doom" is the DOS one
};
constexpr const char *kMenu32xTitles[] = {
    "Doom ", "Cosmic Carnage",
};
constexpr const char *kDosTitles[] = {
    "Wolfenstein 3-D", "Blake Stone, Aliens of Gold", "Spear of Destiny",
    "Doom", "Doom II, Hell on Earth", "7th Guest (CD)",
};
constexpr const char *kMenuWindowsTitles[] = {
    "Minesweeper", "Solitaire",
};
constexpr const char *kDropDownWindowsTitles[] = {     // no drop-down entry reaches it
    "Minesweeper", "Sim Ant", "Solitaire",
};

// The Select menu, top to bottom.
constexpr SystemChoice kSelectMenu[] = {
    { "mnuSelectGen",    "Sega &Genesis", "Sega Genesis", kGenesisTitles     },
    { "mnuSelectCD",     "Sega &CD",      "Sega CD",      kSegaCdTitles      },
    { "mnuSelect32X",    "Sega &32X",     "Sega 32X",     kMenu32xTitles     },  // two titles; the drop-down lists one
    { "mnuSelectSaturn", "&Sega Saturn",  nullptr,        {}                 },  // no titles, no action
    { "mnuSelectDos",    "&DOS",          "DOS",          kDosTitles         },
    { "mnuSelectWin",    "&Windows",      "Windows",      kMenuWindowsTitles },
};

// The drop-down's entries, in the order added; it shows them unsorted.
constexpr SystemChoice kDropDown[] = {
    { nullptr, nullptr, "Sega Genesis", kGenesisTitles     },
    { nullptr, nullptr, "Sega CD",      kSegaCdTitles      },
    { nullptr, nullptr, "Sega 32X",     kDropDown32xTitles },
    { nullptr, nullptr, "DOS",          kDosTitles         },
};
// Texts the drop-down's click also knows, though no entry carries them.
constexpr SystemChoice kDropDownOthers[] = {
    { nullptr, nullptr, "Windows",      kDropDownWindowsTitles },
    { nullptr, nullptr, "Sega Saturn",  {}                     },
};

// ---- document table ----

constexpr Document kDocuments[] = {                 // title key, viewer, document path
    { "Secret of Monkey Island, The", "write.exe",   R"(c:\hintro\monkey.wri)" },  // the one document opened with write.exe
    { "Sonic the Hedgehog",           "notepad.exe", R"(c:\hintro\sonic.txt)" },
    { "Sonic the Hedgehog II",        "notepad.exe", R"(c:\hintro\sonic2.txt)" },
    { "Sonic the Hedgehog III",       "notepad.exe", R"(c:\hintro\sonic3.txt)" },
    { "Super Hang On",                "notepad.exe", R"(c:\hintro\Hang_on.txt)" },  // capitals in the file name, kept as stored
    { "Super Thunder Blade",          "notepad.exe", R"(c:\hintro\Blade.txt)" },  // capitals in the file name, kept as stored
    { "Golden Axe",                   "notepad.exe", R"(c:\hintro\gold_ax.txt)" },
    { "Golden Axe II",                "notepad.exe", R"(c:\hintro\gold_ax2.txt)" },
    { "Mortal Kombat",                "notepad.exe", R"(c:\hintro\Mortal.txt)" },  // capitals in the file name, kept as stored
    { "Mortal Kombat II",             "notepad.exe", R"(c:\hintro\mortal2.txt)" },  // no title list offers it
    { "Jurassic Park",                "notepad.exe", R"(c:\hintro\jurassic.txt)" },
    { "NHL Hockey",                   "notepad.exe", R"(c:\hintro\Hockey.txt)" },  // capitals in the file name, kept as stored
    { "Altered Beast",                "notepad.exe", R"(c:\hintro\altered.txt)" },
    { "Spiderman vs. The Kingpin",    "notepad.exe", R"(c:\hintro\spider.txt)" },
    { "Myst (CD)",                    "notepad.exe", R"(c:\hintro\myst.txt)" },  // no title list offers it
    { "7th Guest (CD)",               "notepad.exe", R"(c:\hintro\7guest.txt)" },
    { "Doom",                         "notepad.exe", R"(c:\hintro\doom.txt)" },
    { "Doom II, Hell on Earth",       "notepad.exe", R"(c:\hintro\doom2.txt)" },
    { "Sonic CD",                     "notepad.exe", R"(c:\hintro\cdsonic.txt)" },
    { "Ground Zero, Texas",           "notepad.exe", R"(c:\hintro\texas.txt)" },
    { "Sewer Shark",                  "notepad.exe", R"(c:\hintro\sewer.txt)" },
    { "Night Trap",                   "notepad.exe", R"(c:\hintro\Nitetrap.txt)" },  // capitals in the file name, kept as stored
    { "Ecco the Dolphin",             "notepad.exe", R"(c:\hintro\eccocd.txt)" },
    { "Black Hole Assault",           "notepad.exe", R"(c:\hintro\assault.txt)" },
    { "Doom ",                        "notepad.exe", R"(c:\hintro\doom32x.txt)" },  // ends in a space
    { "Cosmic Carnage",               "notepad.exe", R"(c:\hintro\cosmic.txt)" },
    { "Sonic and Knuckles",           "notepad.exe", R"(c:\hintro\knuckles.txt)" },
    { "Beavis and Butthead",          "notepad.exe", R"(c:\hintro\beavis.txt)" },
    { "Streets of Rage II",           "notepad.exe", R"(c:\hintro\street2.txt)" },
    { "Double Switch",                "notepad.exe", R"(c:\hintro\switch.txt)" },
    { "Ecco the Dolphin ",            "notepad.exe", R"(c:\hintro\ecco.txt)" },  // ends in a space
    { "Mortal Kombat ",               "notepad.exe", R"(c:\hintro\mortalcd.txt)" },  // ends in a space
    { "Streets of Rage",              "notepad.exe", R"(c:\hintro\street.txt)" },  // no title list offers it
    { "Ecco 2: The Tides of Time",    "notepad.exe", R"(c:\hintro\ecco2.txt)" },
    { "Immortal, The",                "notepad.exe", R"(c:\hintro\immortal.txt)" },
    { "Chuck Rock II: Son of Chuck",  "notepad.exe", R"(c:\hintro\chuck2.txt)" },
    { "Chakan, the Forever Man",      "notepad.exe", R"(c:\hintro\chakan.txt)" },
    { "Humans, The",                  "notepad.exe", R"(c:\hintro\humans.txt)" },  // no title list offers it
    { "Cool Spot",                    "notepad.exe", R"(c:\hintro\coolspot.txt)" },  // no title list offers it
    { "Krusty's Super Fun House",     "notepad.exe", R"(c:\hintro\krusty.txt)" },
    { "Simpsons, The",                "notepad.exe", R"(c:\hintro\simpsons.txt)" },  // no title list offers it
    { "Shadow of the Beast",          "notepad.exe", R"(c:\hintro\Beast.txt)" },  // capitals in the file name, kept as stored
    { "Spear of Destiny",             "notepad.exe", R"(c:\hintro\spear.txt)" },
    { "Wolfenstein 3-D",              "notepad.exe", R"(c:\hintro\wolf3d.txt)" },
    { "Prize Fighter",                "notepad.exe", R"(c:\hintro\pfighter.txt)" },  // no title list offers it
    { "Blake Stone, Aliens of Gold",  "notepad.exe", R"(c:\hintro\Bstone.txt)" },  // capitals in the file name, kept as stored
    { "Minesweeper",                  "notepad.exe", R"(c:\hintro\mineswep.txt)" },
    { "Solitaire",                    "notepad.exe", R"(c:\hintro\solitare.txt)" },
    { "Sonic Spinball",               "notepad.exe", R"(c:\hintro\spinball.txt)" },
    { "Brutal",                       "notepad.exe", R"(c:\hintro\Brutal.txt)" },  // capitals in the file name, kept as stored
    { "Dracula",                      "notepad.exe", R"(c:\hintro\dracula.txt)" },
    { "Terminator",                   "notepad.exe", R"(c:\hintro\terminat.txt)" },
    { "Mansion of Hidden Souls",      "notepad.exe", R"(c:\hintro\mansion.txt)" },  // no title list offers it
    { "Sim Ant",                      "notepad.exe", R"(c:\hintro\simant.txt)" },  // no title list offers it
};

// No row of the table and in no list: the book opens it.
constexpr Document kVocabulary = { "", "notepad.exe", R"(c:\hintro\vocab.txt)" };

} // namespace

std::span<const SystemChoice> selectMenu()
{
    return kSelectMenu;
}

std::span<const SystemChoice> dropDown()
{
    return kDropDown;
}

std::span<const SystemChoice> dropDownOthers()
{
    return kDropDownOthers;
}

TitleKeys startTitles()
{
    return kGenesisTitles;
}

std::span<const Document> documents()
{
    return kDocuments;
}

namespace {
QList<OfferedTitle> titlesOffered()
{
    QList<OfferedTitle> offered;
    for (const SystemChoice &shown : kSelectMenu) {
        if (!shown.system)
            continue;
        QStringList keys;
        for (std::span<const SystemChoice> choices : { selectMenu(), dropDown() })
            for (const SystemChoice &choice : choices)
                if (choice.system && qstrcmp(choice.system, shown.system) == 0)
                    for (const char *key : choice.titles)
                        if (!keys.contains(QLatin1String(key)))
                            keys << QLatin1String(key);
        std::ranges::stable_sort(keys, listOrderBefore);
        for (const QString &key : keys)
            offered.append({ QLatin1String(shown.system), key });
    }
    return offered;
}
}

const QList<OfferedTitle> &offeredTitles()
{
    static const QList<OfferedTitle> offered = titlesOffered();
    return offered;
}

const Document *documentOf(const QString &key)
{
    for (const Document &d : kDocuments)
        if (key == QLatin1String(d.title))
            return &d;
    return nullptr;
}

QString commandLineOf(const Document &document)
{
    return QLatin1String(document.program) + QLatin1Char(' ') + QLatin1String(document.path);
}

QString commandLineOf(const QString &key)
{
    const Document *document = documentOf(key);
    return document ? commandLineOf(*document) : QString();
}

QString shownTitle(const OfferedTitle &title)
{
    QString shown = title.key;
    while (shown.endsWith(QLatin1Char(' ')))
        shown.chop(1);
    return shown;
}

const Document &vocabulary()
{
    return kVocabulary;
}

QString vocabularyCommandLine()
{
    return commandLineOf(kVocabulary);
}
