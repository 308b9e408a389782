// The main window: the toolbar strip, the system label, the title list, the menu and their handlers.
#include "mainform.h"

#include "about.h"
#include "accessible.h"
#include "application.h"
#include "compiledpictures.h"
#include "messagebox.h"
#include "startprogram.h"

namespace {

// ---- layout ----

// The client area on the screen, below the title bar and the menu bar, in twips.
constexpr WindowPlacement kWindow = { 1515, 1965, 3450, 4920 };

// Main window controls: place within their container, in twips; tab -1 takes no focus.
constexpr Placement kLayout[] = {
    //  control      in            left   top  width height  tab
    { "Picture1",   nullptr,          0,    0,  3450,   495,    1 },
    { "Exit",       "Picture1",       0,    0,   480,   480,   -1 },
    { "Image3",     "Picture1",     480,    0,   480,   480,   -1 },
    { "Combo1",     "Picture1",    1440,    0,  1455,   300,    4 },
    { "Image2",     "Picture1",    2880,    0,   480,   480,   -1 },
    { "lblSystem",  nullptr,        360,  600,  2655,   495,    3 },
    { "ListGames",  nullptr,        240, 1200,  2895,  3150,    0 },
    { "Command1",   nullptr,        240, 4440,  2895,   375,    2 },
};

// What a screen reader reads for each control; the others read their own text.
constexpr AccessibleText kAccessible[] = {
    //  control      name            description
    { "Picture1",   "Toolbar",      nullptr                              },
    { "Exit",       "Exit",         "Ask whether to exit"                },
    { "Image3",     "Vocabulary",   "Open the vocabulary document"       },
    { "Image2",     "About",        "Show the About window"              },
    { "Combo1",     "Game system",  nullptr                              },  // its value is the picked system
    { "ListGames",  "Titles",       nullptr                              },
    { "Command1",   nullptr,        "Open the selected title's document" },  // named by its caption, "OK"
};

// Where a family is missing, the first installed of its stand-ins serves. Liberation Sans, Arimo
// and Nimbus Sans have the widths of Arial, and serve for MS Sans Serif too: the list's titles and
// the system's name fit their boxes as drawn. DejaVu Sans, wider, only where none of them is
// installed. Only the window surface has the first font, and nothing is drawn on it.
//  font                           family               points  bold    stand-ins
constexpr FontSpec kWindowFont   = { "EngraversGothic BT",  8.25, false, { "Liberation Sans Narrow", "DejaVu Sans" } };
constexpr FontSpec kDropDownFont = { "MS Sans Serif",       8.25, false, { "Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans" } };
constexpr FontSpec kLabelFont    = { "MS Sans Serif",      18.0,  true,  { "Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans" } };
constexpr FontSpec kListFont     = { "Arial",               9.75, false, { "Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans" } };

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

struct SystemChoice {
    const char *item;                               // menu item; nullptr for a drop-down text
    const char *caption;
    const char *system;                             // nullptr: shown, does nothing
    std::span<const char *const> titles;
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

struct Document {
    const char *title;                              // compared whole and exactly: case and spaces count
    const char *commandLine;
};

constexpr Document kDocuments[] = {                 // title key, command line
    { "Secret of Monkey Island, The", R"(write.exe c:\hintro\monkey.wri)" },  // the one document opened with write.exe
    { "Sonic the Hedgehog",           R"(notepad.exe c:\hintro\sonic.txt)" },
    { "Sonic the Hedgehog II",        R"(notepad.exe c:\hintro\sonic2.txt)" },
    { "Sonic the Hedgehog III",       R"(notepad.exe c:\hintro\sonic3.txt)" },
    { "Super Hang On",                R"(notepad.exe c:\hintro\Hang_on.txt)" },  // capitals in the file name, kept as stored
    { "Super Thunder Blade",          R"(notepad.exe c:\hintro\Blade.txt)" },  // capitals in the file name, kept as stored
    { "Golden Axe",                   R"(notepad.exe c:\hintro\gold_ax.txt)" },
    { "Golden Axe II",                R"(notepad.exe c:\hintro\gold_ax2.txt)" },
    { "Mortal Kombat",                R"(notepad.exe c:\hintro\Mortal.txt)" },  // capitals in the file name, kept as stored
    { "Mortal Kombat II",             R"(notepad.exe c:\hintro\mortal2.txt)" },  // no title list offers it
    { "Jurassic Park",                R"(notepad.exe c:\hintro\jurassic.txt)" },
    { "NHL Hockey",                   R"(notepad.exe c:\hintro\Hockey.txt)" },  // capitals in the file name, kept as stored
    { "Altered Beast",                R"(notepad.exe c:\hintro\altered.txt)" },
    { "Spiderman vs. The Kingpin",    R"(notepad.exe c:\hintro\spider.txt)" },
    { "Myst (CD)",                    R"(notepad.exe c:\hintro\myst.txt)" },  // no title list offers it
    { "7th Guest (CD)",               R"(notepad.exe c:\hintro\7guest.txt)" },
    { "Doom",                         R"(notepad.exe c:\hintro\doom.txt)" },
    { "Doom II, Hell on Earth",       R"(notepad.exe c:\hintro\doom2.txt)" },
    { "Sonic CD",                     R"(notepad.exe c:\hintro\cdsonic.txt)" },
    { "Ground Zero, Texas",           R"(notepad.exe c:\hintro\texas.txt)" },
    { "Sewer Shark",                  R"(notepad.exe c:\hintro\sewer.txt)" },
    { "Night Trap",                   R"(notepad.exe c:\hintro\Nitetrap.txt)" },  // capitals in the file name, kept as stored
    { "Ecco the Dolphin",             R"(notepad.exe c:\hintro\eccocd.txt)" },
    { "Black Hole Assault",           R"(notepad.exe c:\hintro\assault.txt)" },
    { "Doom ",                        R"(notepad.exe c:\hintro\doom32x.txt)" },  // ends in a space
    { "Cosmic Carnage",               R"(notepad.exe c:\hintro\cosmic.txt)" },
    { "Sonic and Knuckles",           R"(notepad.exe c:\hintro\knuckles.txt)" },
    { "Beavis and Butthead",          R"(notepad.exe c:\hintro\beavis.txt)" },
    { "Streets of Rage II",           R"(notepad.exe c:\hintro\street2.txt)" },
    { "Double Switch",                R"(notepad.exe c:\hintro\switch.txt)" },
    { "Ecco the Dolphin ",            R"(notepad.exe c:\hintro\ecco.txt)" },  // ends in a space
    { "Mortal Kombat ",               R"(notepad.exe c:\hintro\mortalcd.txt)" },  // ends in a space
    { "Streets of Rage",              R"(notepad.exe c:\hintro\street.txt)" },  // no title list offers it
    { "Ecco 2: The Tides of Time",    R"(notepad.exe c:\hintro\ecco2.txt)" },
    { "Immortal, The",                R"(notepad.exe c:\hintro\immortal.txt)" },
    { "Chuck Rock II: Son of Chuck",  R"(notepad.exe c:\hintro\chuck2.txt)" },
    { "Chakan, the Forever Man",      R"(notepad.exe c:\hintro\chakan.txt)" },
    { "Humans, The",                  R"(notepad.exe c:\hintro\humans.txt)" },  // no title list offers it
    { "Cool Spot",                    R"(notepad.exe c:\hintro\coolspot.txt)" },  // no title list offers it
    { "Krusty's Super Fun House",     R"(notepad.exe c:\hintro\krusty.txt)" },
    { "Simpsons, The",                R"(notepad.exe c:\hintro\simpsons.txt)" },  // no title list offers it
    { "Shadow of the Beast",          R"(notepad.exe c:\hintro\Beast.txt)" },  // capitals in the file name, kept as stored
    { "Spear of Destiny",             R"(notepad.exe c:\hintro\spear.txt)" },
    { "Wolfenstein 3-D",              R"(notepad.exe c:\hintro\wolf3d.txt)" },
    { "Prize Fighter",                R"(notepad.exe c:\hintro\pfighter.txt)" },  // no title list offers it
    { "Blake Stone, Aliens of Gold",  R"(notepad.exe c:\hintro\Bstone.txt)" },  // capitals in the file name, kept as stored
    { "Minesweeper",                  R"(notepad.exe c:\hintro\mineswep.txt)" },
    { "Solitaire",                    R"(notepad.exe c:\hintro\solitare.txt)" },
    { "Sonic Spinball",               R"(notepad.exe c:\hintro\spinball.txt)" },
    { "Brutal",                       R"(notepad.exe c:\hintro\Brutal.txt)" },  // capitals in the file name, kept as stored
    { "Dracula",                      R"(notepad.exe c:\hintro\dracula.txt)" },
    { "Terminator",                   R"(notepad.exe c:\hintro\terminat.txt)" },
    { "Mansion of Hidden Souls",      R"(notepad.exe c:\hintro\mansion.txt)" },  // no title list offers it
    { "Sim Ant",                      R"(notepad.exe c:\hintro\simant.txt)" },  // no title list offers it
};

constexpr const char *kVocabulary = R"(notepad.exe c:\hintro\vocab.txt)";

} // namespace

Mainform::Mainform()
    : Form("Mainform", QStringLiteral("Hintro! v1.1"), kWindow, Border::FixedSingle)
{
    setControlFont(client(), kWindowFont);

    Picture1  = new PictureBox(client(), "Picture1");
    Exit      = new Image(Picture1, "Exit", pictures::exit);
    Image3    = new Image(Picture1, "Image3", pictures::book);
    Combo1    = new DropDown(Picture1, "Combo1");
    Image2    = new Image(Picture1, "Image2", pictures::question);
    lblSystem = new Label(client(), "lblSystem", QStringLiteral("Sega Genesis"), Align::Center);
    ListGames = new ListBox(client(), "ListGames");
    Command1  = new Button(client(), "Command1", QStringLiteral("OK"));
    setControlFont(Combo1, kDropDownFont);
    setControlFont(lblSystem, kLabelFont);
    setControlFont(ListGames, kListFont);
    setDefaultFont(Command1);
    place(kLayout);
    describeControls(this, kAccessible);
    labelControl(lblSystem, ListGames);             // the system shown is read with the titles

    QMenu *mnuSelect = addMenu(menuBar(), "mnuSelect", QStringLiteral("&Select"));
    for (const SystemChoice &choice : kSelectMenu) {
        MenuItem *item = addMenuItem(mnuSelect, choice.item, QLatin1String(choice.caption));
        if (choice.system)
            connect(item, &MenuItem::click, this, [this, choice] { showSystem(choice.system, choice.titles); });
    }
    mnuAbout = addMenuCommand(menuBar(), "mnuAbout", QStringLiteral("&About..."));
    mnuExit  = addMenuCommand(menuBar(), "mnuExit",  QStringLiteral("E&xit..."));

    connect(Combo1,    &DropDown::click,      this, &Mainform::pickSystemInDropDown);
    connect(Command1,  &Button::click,        this, &Mainform::openSelectedTitle);
    connect(ListGames, &ListBox::doubleClick, this, &Mainform::openSelectedTitle);
    connect(Image3,    &Image::click,         this, &Mainform::openVocabulary);
    connect(Image2,    &Image::click,         this, &Mainform::showAbout);
    connect(mnuAbout,  &MenuItem::click,      this, &Mainform::showAbout);
    connect(Exit,      &Image::click,         this, &Mainform::askExit);
    connect(mnuExit,   &MenuItem::click,      this, &Mainform::askExit);
}

// Puts up the Sega Genesis titles; the label shows them under its own caption.
void Mainform::load()
{
    ListGames->clear();
    for (const char *title : kGenesisTitles)
        ListGames->addEntry(QLatin1String(title));
    for (const SystemChoice &entry : kDropDown)
        Combo1->addEntry(QLatin1String(entry.system));
}

void Mainform::showSystem(const char *system, std::span<const char *const> titles)
{
    ListGames->clear();                             // the selected title goes with the entries
    for (const char *title : titles)
        ListGames->addEntry(QLatin1String(title));
    lblSystem->setCaption(QLatin1String(system));
}

void Mainform::pickSystemInDropDown()
{
    const QString picked = Combo1->selectedText();
    for (std::span<const SystemChoice> choices : { std::span<const SystemChoice>(kDropDown),
                                                   std::span<const SystemChoice>(kDropDownOthers) })
        for (const SystemChoice &choice : choices)
            if (picked == QLatin1String(choice.system))
                showSystem(choice.system, choice.titles);
}

// Enter on a selected title opens nothing: Command1 is never the default button.
void Mainform::openSelectedTitle()
{
    const QString title = ListGames->selectedText();   // "" when nothing is selected
    for (const Document &d : kDocuments)
        if (title == QLatin1String(d.title))
            startProgram(QLatin1String(d.commandLine), kNormalWindow);
}

void Mainform::openVocabulary()
{
    startProgram(QLatin1String(kVocabulary), kNormalWindow);
}

void Mainform::showAbout()
{
    Form::show<About>(Modal);
}

void Mainform::askExit()
{
    if (messageBox(QStringLiteral("Exit, are you sure?"), kYesNo,
                   QStringLiteral("Exit from Hintro! v1.1")) == kAnswerYes)
        endProgram();
}
