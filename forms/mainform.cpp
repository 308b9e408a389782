// The main window: the toolbar strip, the system label, the title list, the menu and their handlers.
#include "mainform.h"

#include "about.h"
#include "accessible.h"
#include "application.h"
#include "catalogue.h"
#include "compiledpictures.h"
#include "messagebox.h"
#include "startprogram.h"

#include <algorithm>
#include <optional>
#include <utility>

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
    for (const SystemChoice &choice : selectMenu()) {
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

namespace {
std::optional<OfferedTitle> g_startTitle;
} // namespace

void startOnTitle(const OfferedTitle &title)
{
    g_startTitle = title;
}

// Puts up the Sega Genesis titles; the label shows them under its own caption.
void Mainform::load()
{
    ListGames->clear();
    for (const char *title : startTitles())
        ListGames->addEntry(QLatin1String(title));
    for (const SystemChoice &entry : dropDown())
        Combo1->addEntry(QLatin1String(entry.system));
    if (g_startTitle)
        showTitle(*std::exchange(g_startTitle, std::nullopt));
}

// The Select menu's list of the title's system where it holds the title ("Cosmic Carnage" is
// only there), else the drop-down's.
void Mainform::showTitle(const OfferedTitle &title)
{
    for (std::span<const SystemChoice> choices : { selectMenu(), dropDown(), dropDownOthers() })
        for (const SystemChoice &choice : choices)
            if (choice.system && title.system == QLatin1String(choice.system)
                && std::ranges::any_of(choice.titles, [&](const char *key) { return title.key == QLatin1String(key); })) {
                showSystem(choice.system, choice.titles);
                ListGames->selectEntry(title.key);
                ListGames->setFocus();
                return;
            }
}

void Mainform::showSystem(const char *system, TitleKeys titles)
{
    ListGames->clear();                             // the selected title goes with the entries
    for (const char *title : titles)
        ListGames->addEntry(QLatin1String(title));
    lblSystem->setCaption(QLatin1String(system));
}

void Mainform::pickSystemInDropDown()
{
    const QString picked = Combo1->selectedText();
    for (std::span<const SystemChoice> choices : { dropDown(), dropDownOthers() })
        for (const SystemChoice &choice : choices)
            if (picked == QLatin1String(choice.system))
                showSystem(choice.system, choice.titles);
}

// Enter on a selected title opens nothing: Command1 is never the default button.
void Mainform::openSelectedTitle()
{
    // "" when nothing is selected, which is no key
    const QString commandLine = commandLineOf(ListGames->selectedText());
    if (!commandLine.isEmpty())
        startProgram(commandLine, kNormalWindow);
}

void Mainform::openVocabulary()
{
    startProgram(vocabularyCommandLine(), kNormalWindow);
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
