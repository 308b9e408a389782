// The forms run-time driven through small forms of its own: controls, timers, show and unload,
// the message box, and the end of the program in a child process.
#include "application.h"
#include "compiledpictures.h"
#include "controls.h"
#include "form.h"
#include "messagebox.h"
#include "outside.h"
#include "runtime_scenarios.h"
#include "support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QScreen>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Panel controls: place within the client area, in twips; tab -1 takes no focus.
constexpr Placement kPanelLayout[] = {
    //  control      in        left   top  width height  tab
    { "List1",     nullptr,    240,   240,  2400,  1800,    0 },
    { "Combo1",    nullptr,   2880,   240,  1440,   300,    1 },
    { "Command1",  nullptr,   2880,   720,  1440,   375,    2 },
    { "Image1",    nullptr,   2880,  1200,   480,   480,   -1 },
    { "Caption1",  nullptr,    240,  2280,  2400,   300,   -1 },
};
// The position in this table is the entry's index in Combo1, so "West" is index 3, which the test
// that sets the index by code counts on. The first letters differ, so one typed letter can name
// just one entry.
constexpr const char *kDirections[] = { "North", "East", "South", "West" };   // added in this order
// Added in this order; plain character order would put "Bravo" first.
constexpr const char *kThreeEntries[] = { "charlie", "alpha", "Bravo" };

// A form with one control of each kind; its handlers note what they saw in `events`.
class Panel : public Form
{
public:
    // Read by the constructor, so a test has to set it before loadPanel(); a later change does
    // nothing to a Panel that already exists.
    static inline int timerMs = 0;              // Timer1 stays disabled while 0
    static inline int loadMs = 0;               // how long the load event takes
    // Counted across forms, since a static survives an unload: 1 after a second show means the
    // same form was kept, 2 means a new one was made.
    static inline int loads = 0;
    // Restarted by each Panel constructor before Timer1 exists, so time spent in the load event
    // counts towards the first tick.
    static inline QElapsedTimer sinceLoad;
    static inline QList<qint64> ticks;          // ms from the load to each tick; outlives the form

    Panel() : Form("Panel", QStringLiteral("Panel"), { 1500, 1500, 4560, 2880 }, Border::FixedSingle)
    {
        sinceLoad.start();
        List1    = new ListBox(client(), "List1");
        Combo1   = new DropDown(client(), "Combo1");
        Command1 = new Button(client(), "Command1", QStringLiteral("OK"));
        Image1   = new Image(client(), "Image1", pictures::question);
        Caption1 = new Label(client(), "Caption1", QStringLiteral("Design time"));
        Timer1   = new Timer(this, "Timer1", timerMs > 0 ? timerMs : 1000, timerMs > 0);
        place(kPanelLayout);

        connect(List1, &ListBox::doubleClick, this,
                [this] { events << QStringLiteral("List1 double-click \"%1\"").arg(List1->selectedText()); });
        connect(Combo1, &DropDown::click, this,
                [this] { events << QStringLiteral("Combo1 click \"%1\"").arg(Combo1->selectedText()); });
        connect(Command1, &Button::click, this, [this] { events << QStringLiteral("Command1 click"); });
        connect(Image1, &Image::click, this, [this] { events << QStringLiteral("Image1 click"); });
        connect(Timer1, &Timer::tick, this, [] { ticks << sinceLoad.elapsed(); });
    }

    ListBox *List1;
    DropDown *Combo1;
    Button *Command1;
    Image *Image1;
    Label *Caption1;
    Timer *Timer1;
    // Belongs to the one form, unlike the static counters: a Panel loaded afresh starts with an
    // empty list, and a test must read the list before its form goes.
    QStringList events;

protected:
    // Fills the drop-down by appending, so a second run on the same form would leave eight entries
    // instead of four; showOnVisibleFormChangesNothing() relies on that to notice a repeated load.
    void load() override
    {
        ++loads;
        for (const char *direction : kDirections)
            Combo1->addEntry(QLatin1String(direction));
        // Sleeping blocks the event loop, so a tick that falls due meanwhile is delivered only
        // after the load event has finished.
        if (loadMs > 0)
            QThread::msleep(loadMs);
    }
};

// Panel's modal companion: its button unloads it.
constexpr Placement kDialogLayout[] = {
    //  control     in        left   top  width height  tab
    { "Close1",   nullptr,    240,   240,  1200,   375,    0 },
};

// The button is wired straight to unload(), so a click on Close1 is enough to end a modal show of
// this form. The static count of loads tells a form that was hidden and shown again from one that
// was loaded anew.
class Dialog : public Form
{
public:
    static inline int loads = 0;

    Dialog() : Form("Dialog", QStringLiteral("Dialog"), { 3000, 3000, 1680, 855 }, Border::FixedDialog)
    {
        Close1 = new Button(client(), "Close1", QStringLiteral("Close"));
        place(kDialogLayout);
        connect(Close1, &Button::click, this, &Form::unload);
    }
    Button *Close1;

protected:
    void load() override { ++loads; }
};

// A form placed wherever a test asks, in pixels of a 96 dpi screen.
class Placed : public Form
{
public:
    // Read while the base class is being constructed, so it must be set before loadForm<Placed>().
    // init() does not reset it; each test that loads this form sets it first.
    static inline WindowPlacement where = {};
    Placed() : Form("Placed", QStringLiteral("Placed"), where, Border::FixedSingle) {}
};

// An inch has 1440 twips and 96 pixels, which makes 15 twips to a pixel: a rectangle at 100, 100
// of 200 x 100 pixels becomes 1500, 1500, 3000, 1500.
WindowPlacement inTwips(const QRect &pixels)
{
    return { pixels.x() * 15, pixels.y() * 15, pixels.width() * 15, pixels.height() * 15 };
}

// Loads the form and hands back a pointer that holds until the form is unloaded, at the latest by
// cleanup(). Settings such as timerMs must be in place before the call.
Panel *loadPanel()
{
    Panel *panel = loadForm<Panel>();
    // QVERIFY can't be used here, as it returns without a value and this function returns a
    // pointer. qFatal ends the whole run, so callers need no null check.
    if (!panel)
        qFatal("Panel did not load");
    return panel;
}

// A click on the middle of the control, as the window system delivers it.
void clickThroughWindow(QWidget *control)
{
    // The centre is in the control's own coordinates. The modal tests click this way because there
    // the route matters: the click has to get past the modal block on the window before a widget
    // sees it.
    clickThroughWindow(control, control->rect().center());
}

// What the user does after the optional first click on an entry.
enum class ListAction { None, TabIn, ClickEmptyArea, ClickEntry };
// Code stands apart from the rest: it changes the entry without the user, and so must raise no
// click.
enum class PickBy { Mouse, MouseTwice, DownKey, LetterKey, OpenListKeys, Code };
// Near is the left or top edge of the screen and Far the right or bottom one; Kept means the form
// stays where it was placed.
enum class Side { Kept, Near, Far };
// The last two press Return while another control has the focus, to show that the key does not
// reach the button.
enum class Press { Mouse, Return, Enter, Space, ReturnInList, ReturnInDropDown };

} // namespace

// Makes the enums usable as column types in the test tables, which hold their values by meta type.
// The macro specialises a global template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ListAction)
Q_DECLARE_METATYPE(PickBy)
Q_DECLARE_METATYPE(Press)
Q_DECLARE_METATYPE(Side)

class tst_Runtime : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ignorePlatformLimits(); }
    // Qt Test calls init() before and cleanup() after each data row, not just once per test
    // function, so no row sees the forms or counters of the one before.
    void init();
    void cleanup();

    void listSortOrder_data();
    void listSortOrder();
    void listSortsAsEntriesAreAdded();
    void listKeepsTextsAsGiven();
    void listSelectedText_data();
    void listSelectedText();
    void listDoubleClick_data();
    void listDoubleClick();

    void dropDownIsPickOnlyAndUnsorted();
    void dropDownClickOnEveryPick_data();
    void dropDownClickOnEveryPick();
    void dropDownOpensBelowItsBox_data();
    void dropDownOpensBelowItsBox();

    void labelFitsItsCaptionInItsBox_data();
    void labelFitsItsCaptionInItsBox();
    void labelFitFollowsFontAndBox_data();
    void labelFitFollowsFontAndBox();

    void buttonClick_data();
    void buttonClick();
    void imageClick();

    void timerTicksOncePerInterval();
    void timerCountsFromLoad();
    void timerStopsWithUnload();

    void modalShowBlocksOtherForms();
    void showOnVisibleFormChangesNothing();
    void unloadThenShowLoadsAfresh();
    void modalShowReturnsWhenHidden();
    void windowKeptOnScreen_data();
    void windowKeptOnScreen();

    void messageBoxYesNo_data();
    void messageBoxYesNo();
    void messageBoxPlainOnAnyDesktop_data();
    void messageBoxPlainOnAnyDesktop();
    void messageBoxBelongsToItsForm_data();
    void messageBoxBelongsToItsForm();
    void dialogBelongsToTheFormShown_data();
    void dialogBelongsToTheFormShown();

    void endOfProgram_data();
    void endOfProgram();
};

// The part that needs an X server: the ctest test runtime-x11.
class tst_RuntimeOnX : public QObject
{
    Q_OBJECT
private slots:
    void formShownFromALoadThatUnloadsItsFormIsMadeActive();
};

// These statics outlive the forms. Without the reset, a timerMs left by a timer test would start
// Timer1 in later tests, and the load counts would add up from test to test.
void tst_Runtime::init()
{
    Panel::timerMs = 0;
    Panel::loadMs = 0;
    Panel::loads = 0;
    Panel::ticks.clear();
    Dialog::loads = 0;
}

// Runs after a failed test too, so forms left loaded by an early return are unloaded here. The
// loop then fails the test if a top-level window, such as a message box or an open list, is still
// visible.
void tst_Runtime::cleanup()
{
    unloadAllForms();
    for (const QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName() + QLatin1String(" left open")));
}

// ---- list box ----

void tst_Runtime::listSortOrder_data()
{
    // Each row gives two texts in the order the list must show them. Together the rows ask for an
    // order that ignores case, puts spaces, digits and punctuation ahead of letters, and puts a
    // text ahead of a longer one that begins with it.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // By character code Z (90) comes before a (97), so a plain comparison would turn this pair
    // round.
    QTest::newRow("lower case before upper")   << "aardvark"                  << "Zebra";
    // The third letters decide, c before D. Comparing codes would stop at the first letter, where
    // A (65) is less than a (97), and put "ABD" first.
    QTest::newRow("case ignored within")       << "abc"                       << "ABD";
    // The texts part after "Golden Axe", where a space meets an s.
    QTest::newRow("space before letter")       << "Golden Axe II"             << "Golden Axes";
    QTest::newRow("digit before letter")       << "Ecco 2: The Tides of Time" << "Ecco the Dolphin ";
    QTest::newRow("digit first")               << "7th Guest (CD)"            << "Altered Beast";
    QTest::newRow("punctuation before letter") << "Doom, Hell on Earth"       << "Doomed";
    // The underscore has code 95, between the capitals (65 to 90) and the small letters (97 to
    // 122). Here it must come before a capital, which a comparison by code or one folded to upper
    // case would get wrong.
    QTest::newRow("underscore before upper")   << "_z"                        << "A";
    QTest::newRow("underscore before lower")   << "Mega_Man"                  << "MegaMan";
    // The tilde has code 126, above the letters of either case, so folding the case and then
    // comparing codes is not enough to pass these two rows.
    QTest::newRow("tilde before letter")       << "a~"                        << "aa";
    QTest::newRow("tilde before upper")        << "~"                         << "A";
    QTest::newRow("prefix before longer")      << "Golden Axe"                << "Golden Axe II";
    // A trailing space counts: "Doom" and "Doom " are not equal, and the shorter one comes first.
    QTest::newRow("trailing space is longer")  << "Doom"                      << "Doom ";
    QTest::newRow("prefix with space")         << "Doom "                     << "Doom II";
    // This row and the next three chain five titles pair by pair. The first pair also depends on
    // case: the small a of "and" must come before the capital S of "Spinball".
    QTest::newRow("Sonic 1-2")                 << "Sonic and Knuckles"        << "Sonic Spinball";
    QTest::newRow("Sonic 2-3")                 << "Sonic Spinball"            << "Sonic the Hedgehog";
    QTest::newRow("Sonic 3-4")                 << "Sonic the Hedgehog"        << "Sonic the Hedgehog II";
    QTest::newRow("Sonic 4-5")                 << "Sonic the Hedgehog II"     << "Sonic the Hedgehog III";
}

// Adds each pair in both orders. A list that merely appended would pass one of the two halves, and
// one that put new entries on top would pass the other; only sorting passes both.
void tst_Runtime::listSortOrder()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    Panel *panel = loadPanel();
    // The same control seen as a plain Qt widget. Tests act through panel->List1 as a program
    // would, and read through this pointer what the user has on the screen.
    auto *list = child<QListWidget>(*panel, "List1");

    panel->List1->addEntry(second);
    panel->List1->addEntry(first);
    QCOMPARE(entriesOf(list), (QStringList{first, second}));

    // Empties the list so that the second half starts from nothing; otherwise the list would hold
    // four entries.
    panel->List1->clear();
    panel->List1->addEntry(first);
    panel->List1->addEntry(second);
    QCOMPARE(entriesOf(list), (QStringList{first, second}));
}

// Checks the list after each addition, so sorting once at the end would not pass. "Bravo" is added
// last and must land between the two entries already there.
void tst_Runtime::listSortsAsEntriesAreAdded()
{
    Panel *panel = loadPanel();
    auto *list = child<QListWidget>(*panel, "List1");

    // One expected list per entry of kThreeEntries; the loop bound of 3 has to match both tables.
    const QList<QStringList> shown = { {"charlie"}, {"alpha", "charlie"}, {"alpha", "Bravo", "charlie"} };
    for (int i = 0; i < 3; ++i) {
        panel->List1->addEntry(QLatin1String(kThreeEntries[i]));
        QCOMPARE(entriesOf(list), shown[i]);
    }
}

void tst_Runtime::listKeepsTextsAsGiven()
{
    Panel *panel = loadPanel();
    auto *list = child<QListWidget>(*panel, "List1");
    // Titles that differ only by a trailing space are different entries.
    for (const char *title : { "Doom ", "Ecco the Dolphin ", "Doom", "  Two spaces  " })
        panel->List1->addEntry(QLatin1String(title));
    // Leading spaces put "  Two spaces  " first, and "Doom" stands directly above "Doom ".
    // Trimming on the way in would make two entries look the same here.
    QCOMPARE(entriesOf(list), (QStringList{"  Two spaces  ", "Doom", "Doom ", "Ecco the Dolphin "}));

    // Clicks the two look-alike titles one after the other. The selected text must come back with
    // its spaces, since that is all that tells the entries apart.
    for (const char *title : { "Doom ", "Doom", "Ecco the Dolphin ", "  Two spaces  " }) {
        clickEntry(list, QLatin1String(title));
        QCOMPARE(panel->List1->selectedText(), QLatin1String(title));
    }
}

// Separates the current entry, which gaining focus may set, from the selected one, which only a
// click on an entry sets in these rows. A click below the last entry must neither select nor clear
// anything.
void tst_Runtime::listSelectedText_data()
{
    QTest::addColumn<QString>("clicked");           // the entry clicked first, if any
    QTest::addColumn<ListAction>("then");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing selected")        << ""      << ListAction::None           << "";
    QTest::newRow("Tab into the list")       << ""      << ListAction::TabIn          << "";
    QTest::newRow("empty area, none before") << ""      << ListAction::ClickEmptyArea << "";
    QTest::newRow("empty area keeps entry")  << "Bravo" << ListAction::ClickEmptyArea << "Bravo";
    QTest::newRow("another entry clicked")   << "Bravo" << ListAction::ClickEntry     << "alpha";
}

// Does the optional first click, then the second action, and compares three views of the result:
// the text the program gets, the highlighted text, and the number of selected entries.
void tst_Runtime::listSelectedText()
{
    QFETCH(QString, clicked);
    QFETCH(ListAction, then);
    QFETCH(QString, expected);
    Panel *panel = loadPanel();
    auto *list = child<QListWidget>(*panel, "List1");
    for (const char *entry : kThreeEntries)
        panel->List1->addEntry(QLatin1String(entry));

    // An empty string in this column means that no entry is clicked first.
    if (!clicked.isEmpty())
        clickEntry(list, clicked);
    switch (then) {
    case ListAction::None:
        break;
    case ListAction::TabIn:
        // Command1 has tab index 2, the highest in kPanelLayout, and List1 has 0, so the next stop
        // after the button is the list.
        panel->Command1->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(panel->Command1, Qt::Key_Tab);   // Command1 is last: Tab goes round to the list
        QTRY_VERIFY(list->hasFocus());
        QVERIFY(list->currentItem());            // focus makes an entry current, not selected
        break;
    case ListAction::ClickEmptyArea:
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, emptyAreaOf(list));
        break;
    case ListAction::ClickEntry:
        clickEntry(list, QStringLiteral("alpha"));
        break;
    }
    QCOMPARE(panel->List1->selectedText(), expected);
    QCOMPARE(selectedTextOf(list), expected);       // what the list shows highlighted
    // An empty expected text means no selected entry at all, which is different from a selected
    // entry whose text is empty.
    QCOMPARE(list->selectedItems().size(), expected.isEmpty() ? 0 : 1);
}

// A double-click raises the event wherever it lands in the list. On the empty area the handler
// sees the earlier selection, or an empty text if there was none.
void tst_Runtime::listDoubleClick_data()
{
    QTest::addColumn<QString>("selected");          // clicked before the double-click
    QTest::addColumn<bool>("onEmptyArea");
    QTest::addColumn<QString>("event");
    QTest::newRow("on an entry")              << ""      << false << "List1 double-click \"Bravo\"";
    QTest::newRow("on the empty area")        << "alpha" << true  << "List1 double-click \"alpha\"";
    QTest::newRow("empty area, none selected") << ""     << true  << "List1 double-click \"\"";
}

void tst_Runtime::listDoubleClick()
{
    QFETCH(QString, selected);
    QFETCH(bool, onEmptyArea);
    QFETCH(QString, event);
    Panel *panel = loadPanel();
    auto *list = child<QListWidget>(*panel, "List1");
    for (const char *entry : kThreeEntries)
        panel->List1->addEntry(QLatin1String(entry));

    if (!selected.isEmpty())
        clickEntry(list, selected);
    if (onEmptyArea) {
        const QPoint at = emptyAreaOf(list);
        // A single click goes first to the same empty spot, so "alpha" has to survive both that
        // click and the double-click to be named in the event.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    } else {
        doubleClickEntry(list, QStringLiteral("Bravo"));
    }
    // Compares the whole list: one double-click must give exactly one event, and the clicks before
    // it none.
    QCOMPARE(panel->events, QStringList{event});
}

// ---- drop-down list ----

void tst_Runtime::dropDownIsPickOnlyAndUnsorted()
{
    Panel *panel = loadPanel();
    auto *combo = child<QComboBox>(*panel, "Combo1");

    // The order of adding is kept. Sorted as in the list box, "East" would come first.
    QCOMPARE(entriesOf(combo), (QStringList{"North", "East", "South", "West"}));
    QVERIFY(!combo->isEditable());
    QCOMPARE(combo->currentText(), QString());      // the box shows nothing while none is selected
    QCOMPARE(panel->Combo1->selectedText(), QString());

    // An editable box would take these letters as text. Here they may only search the entries, and
    // a search that finds nothing must leave entries, selection and events untouched.
    QTest::keyClicks(combo, QStringLiteral("Xyz"));    // no entry begins with X
    QCOMPARE(entriesOf(combo), (QStringList{"North", "East", "South", "West"}));
    QCOMPARE(panel->Combo1->selectedText(), QString());
    QCOMPARE(panel->events, QStringList{});
}

// The click event follows the user's pick and not a change of entry: picking "South" twice gives
// two events, while a change made by code gives none. Handling only index changes would fail both
// of those rows.
void tst_Runtime::dropDownClickOnEveryPick_data()
{
    QTest::addColumn<PickBy>("by");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("events");
    const QString south = QStringLiteral("Combo1 click \"South\"");
    QTest::newRow("mouse")                 << PickBy::Mouse        << "South" << QStringList{south};
    QTest::newRow("mouse, same one again") << PickBy::MouseTwice   << "South" << QStringList{south, south};
    // With nothing selected the index is -1, so the first Down goes to "North" (0) and the second
    // to "East" (1), each with its own event.
    QTest::newRow("Down twice on the box") << PickBy::DownKey      << "East"
                                           << QStringList{"Combo1 click \"North\"", "Combo1 click \"East\""};
    QTest::newRow("letter on the box")     << PickBy::LetterKey    << "South" << QStringList{south};
    QTest::newRow("open list, Down, Return") << PickBy::OpenListKeys << "East"
                                             << QStringList{"Combo1 click \"East\""};
    QTest::newRow("set by the program")    << PickBy::Code         << "West"  << QStringList{};
}

// Changes the entry in the way the row names, then checks the box, the text the program reads and
// the events together, so that they can't drift apart.
void tst_Runtime::dropDownClickOnEveryPick()
{
    QFETCH(PickBy, by);
    QFETCH(QString, shown);
    QFETCH(QStringList, events);
    Panel *panel = loadPanel();
    auto *combo = child<QComboBox>(*panel, "Combo1");

    switch (by) {
    case PickBy::Mouse:
        pick(combo, QStringLiteral("South"));
        break;
    case PickBy::MouseTwice:
        pick(combo, QStringLiteral("South"));
        pick(combo, QStringLiteral("South"));
        break;
    case PickBy::DownKey:
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo, Qt::Key_Down);
        break;
    case PickBy::LetterKey:
        QTest::keyClick(combo, Qt::Key_S);
        break;
    case PickBy::OpenListKeys:
        // Starts from a known entry: with "North" current, one Down in the open list reaches
        // "East". The event of this first pick is cleared, so that just those of the open list are
        // counted.
        pick(combo, QStringLiteral("North"));
        panel->events.clear();
        QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
        // The keys that follow go to the list itself, so it must be open first. Down there only
        // moves the highlight; the single event expected comes with Return.
        QTRY_VERIFY(combo->view()->isVisible());
        QTest::keyClick(combo->view(), Qt::Key_Down);
        QTest::keyClick(combo->view(), Qt::Key_Return);
        QTRY_VERIFY(!combo->view()->isVisible());
        break;
    case PickBy::Code:
        // Works on the Qt widget directly. Index 3 is "West", the last of the four directions.
        combo->setCurrentIndex(3);
        break;
    }
    QCOMPARE(combo->currentText(), shown);
    QCOMPARE(panel->Combo1->selectedText(), shown);
    QCOMPARE(panel->events, events);
}

// Some styles open the list with the current entry lying over the box. For "West", the fourth
// entry, that would lift the list by three rows, so the rows cover no entry, the first and the
// last.
void tst_Runtime::dropDownOpensBelowItsBox_data()
{
    QTest::addColumn<QString>("picked");
    QTest::newRow("nothing picked") << "";
    QTest::newRow("first picked")   << "North";
    QTest::newRow("last picked")    << "West";
}

// Compares the box and the open list in screen coordinates. For a box from y 100 to 119, the top
// of the list may lie at 119, 120 or 121.
void tst_Runtime::dropDownOpensBelowItsBox()
{
    QFETCH(QString, picked);
    Panel *panel = loadPanel();
    auto *combo = child<QComboBox>(*panel, "Combo1");
    if (!picked.isEmpty())
        pick(combo, picked);
    // Drops the event of the preparing pick, so that the last check shows that opening the list
    // and leaving it raise nothing.
    panel->events.clear();

    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView *view = combo->view();
    QTRY_VERIFY(view->isVisible());
    const QRect box(combo->mapToGlobal(QPoint(0, 0)), combo->size());
    // The view sits inside a popup window of its own; the frame of that window, not the view, is
    // what covers the screen.
    const QRect list = view->window()->frameGeometry();
    // It may share the box's bottom line, and covers nothing else of it.
    QVERIFY2(list.top() >= box.bottom() && list.top() <= box.bottom() + 2,
             qPrintable(QStringLiteral("list from y %1, box from %2 to %3")
                            .arg(list.top()).arg(box.top()).arg(box.bottom())));
    QCOMPARE(list.left(), box.left());

    // Escape closes the list without picking, so both the earlier entry and the empty event list
    // must remain.
    QTest::keyClick(view, Qt::Key_Escape);
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(panel->Combo1->selectedText(), picked);
    QCOMPARE(panel->events, QStringList{});
}

// ---- label ----

void tst_Runtime::labelFitsItsCaptionInItsBox_data()
{
    QTest::addColumn<QStringList>("captions");           // set in turn; the last one is checked
    QTest::addColumn<bool>("fitsAtOwnSize");
    const QString longer = QStringLiteral("Programmed by Maelwick of Quindral Software");
    // The rows run from a caption that needs no shrinking to ones that do. The last one sets a
    // long caption first, so a reduced size kept from it would make the short caption too small.
    QTest::newRow("short")               << QStringList{ u"Design time"_s }          << true;
    QTest::newRow("too wide")            << QStringList{ longer }                     << false;
    QTest::newRow("far too wide")        << QStringList{ longer + u", and more"_s }   << false;
    QTest::newRow("short after a long")  << QStringList{ longer, u"Design time"_s }   << true;
}

// The label must fit the caption by reducing the size of its font, leaving text, family, weight
// and box alone. The font is checked by measuring it, and the painting by looking at the pixels.
void tst_Runtime::labelFitsItsCaptionInItsBox()
{
    QFETCH(QStringList, captions);
    QFETCH(bool, fitsAtOwnSize);
    Panel *panel = loadPanel();
    Label *label = panel->Caption1;
    // Taken before a caption is set: 2400 x 300 twips, or 160 x 20 pixels. A label that grew with
    // its text would fail the comparison below.
    const QRect box = label->geometry();
    for (const QString &caption : captions) {
        label->setCaption(caption);
        label->shownFont();                             // as a paint would, in between
    }
    QCOMPARE(label->text(), captions.last());
    QCOMPARE(label->geometry(), box);

    const QFont own = label->font(), shown = label->shownFont();
    QCOMPARE(shown.family(), own.family());
    QCOMPARE(shown.bold(), own.bold());
    const QFontMetricsF metrics(shown);
    QVERIFY2(metrics.horizontalAdvance(captions.last()) <= box.width() && metrics.height() <= box.height(),
             qPrintable(QStringLiteral("%1 pt needs %2 x %3 px of %4 x %5")
                            .arg(shown.pointSizeF()).arg(metrics.horizontalAdvance(captions.last()))
                            .arg(metrics.height()).arg(box.width()).arg(box.height())));
    // QFontInfo gives the size really in use; the font itself reports -1 points when its size was
    // set in pixels.
    if (fitsAtOwnSize) {
        QCOMPARE(shown.pointSizeF(), QFontInfo(own).pointSizeF());
    } else {
        QFont larger = shown;                           // the largest size that fits, near enough
        // If the label chose 6 pt, for example, 6.5 pt must already be too wide. This keeps the
        // label from passing with a size far smaller than needed.
        larger.setPointSizeF(shown.pointSizeF() + 0.5);
        QVERIFY(QFontMetricsF(larger).horizontalAdvance(captions.last()) > box.width());
    }
    // What the user sees: the caption ends before the box does, where a cut one runs to its edge.
    const QRect ink = inkOf(label);
    // A label that painted nothing would pass the next check, because the right edge of an empty
    // rectangle is -1.
    QVERIFY(!ink.isEmpty());
    // In a box 160 pixels wide the last column is 159, so the caption has to end at 158 or before.
    QVERIFY2(ink.right() < box.width() - 1, qPrintable(QStringLiteral("ink to x %1").arg(ink.right())));
}

// The size found is kept for the next paint, and worked out again when the font or the box changes.
void tst_Runtime::labelFitFollowsFontAndBox_data()
{
    QTest::addColumn<double>("points");                 // the label's font afterwards; 0: as it was
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("widthChange");               // of its box afterwards, in pixels
    // At 4 pt the caption is expected to fit at its own size, so the size kept from before must
    // give way to the font's.
    QTest::newRow("a font small enough") << 4.0 << false << 0;
    // From 160 pixels the box goes to 360 here and to 80 in the next row, so the fitted size must
    // rise in one and fall in the other.
    QTest::newRow("wider box")           << 0.0 << false << 200;
    QTest::newRow("narrower box")        << 0.0 << false << -80;
}

// Has the label work out a size for its first state, changes font or box, and asks again. The
// second answer must suit the new state.
void tst_Runtime::labelFitFollowsFontAndBox()
{
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(int, widthChange);
    Panel *panel = loadPanel();
    Label *label = panel->Caption1;
    const QString caption = QStringLiteral("Programmed by Maelwick of Quindral Software");
    label->setCaption(caption);
    // This call matters beyond its result: it makes the label work out and keep a size, without
    // which there would be nothing stale to detect.
    const QFont before = label->shownFont();
    QFont font = label->font();
    if (points > 0)
        font.setPointSizeF(points);
    font.setBold(bold);
    label->setFont(font);
    label->resize(label->width() + widthChange, label->height());

    // Fits the box as it is now, and is the largest that does: no stale size from before.
    const QSize box = label->contentsRect().size();
    // Measures against the box after the change, and checks the height as well as the width, since
    // either can be the limit.
    const auto fits = [&](const QFont &f) {
        const QFontMetricsF metrics(f);
        return metrics.horizontalAdvance(caption) <= box.width() && metrics.height() <= box.height();
    };
    const QFont shown = label->shownFont();
    QVERIFY2(fits(shown), qPrintable(QStringLiteral("%1 pt").arg(shown.pointSizeF())));
    // A caption shown at the label's own size need not be the largest that fits. Only a reduced
    // one must be, to within half a point.
    if (shown.pointSizeF() < QFontInfo(label->font()).pointSizeF()) {
        QFont larger = shown;
        larger.setPointSizeF(shown.pointSizeF() + 0.5);
        QVERIFY(!fits(larger));
    }
    // Each row is chosen so that the size has to change; an equal size would mean that the kept
    // one had been used again.
    QVERIFY(label->shownFont().pointSizeF() != before.pointSizeF());
}

// ---- button and image ----

void tst_Runtime::buttonClick_data()
{
    // A plain QPushButton answers to space, but to Return and Enter only when it is a default or
    // auto-default button. Here both keys must work while the button has the focus, without making
    // it the target of Return elsewhere.
    QTest::addColumn<Press>("press");
    QTest::addColumn<int>("clicks");
    QTest::newRow("mouse")                    << Press::Mouse            << 1;
    QTest::newRow("Return on the button")     << Press::Return           << 1;
    QTest::newRow("Enter on the button")      << Press::Enter            << 1;
    QTest::newRow("space on the button")      << Press::Space            << 1;
    QTest::newRow("Return in the list box")   << Press::ReturnInList     << 0;   // never a default button
    QTest::newRow("Return in the drop-down")  << Press::ReturnInDropDown << 0;
}

// Sends one press to the control that the row names. The key rows first wait until that control
// has the focus, as the point is which control has it when the key arrives.
void tst_Runtime::buttonClick()
{
    QFETCH(Press, press);
    QFETCH(int, clicks);
    Panel *panel = loadPanel();
    auto *button = child<QPushButton>(*panel, "Command1");
    auto *list = child<QListWidget>(*panel, "List1");
    panel->List1->addEntry(QStringLiteral("alpha"));

    switch (press) {
    case Press::Mouse:
        QTest::mouseClick(button, Qt::LeftButton);
        break;
    case Press::Return:
    case Press::Enter:
    case Press::Space:
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(button->hasFocus());
        QTest::keyClick(button, press == Press::Return ? Qt::Key_Return
                              : press == Press::Enter  ? Qt::Key_Enter : Qt::Key_Space);
        break;
    case Press::ReturnInList:
        // The click gives the list both the focus and a selected entry, so Return is pressed in a
        // list that is in use. Neither may produce an event.
        clickEntry(list, QStringLiteral("alpha"));
        QTRY_VERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Return);
        break;
    case Press::ReturnInDropDown: {
        auto *combo = child<QComboBox>(*panel, "Combo1");
        combo->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(combo->hasFocus());
        QTest::keyClick(combo, Qt::Key_Return);
        break;
    }
    }
    QCOMPARE(panel->events.count(QStringLiteral("Command1 click")), clicks);
    QCOMPARE(panel->events.size(), clicks);             // and nothing else reacted
}

// A click counts only when press and release both fall on the picture.
void tst_Runtime::imageClick()
{
    Panel *panel = loadPanel();
    auto *image = child<QLabel>(*panel, "Image1");
    QCOMPARE(image->accessibleName(), QStringLiteral("Image1"));

    QTest::mouseClick(image, Qt::LeftButton);
    QCOMPARE(panel->events, QStringList{"Image1 click"});

    // Pressed on the picture but let go beside it: no click.
    QTest::mousePress(image, Qt::LeftButton);
    // The picture is 480 twips, or 32 pixels, on a side, so the release lands at 42, 16, ten
    // pixels beyond its right edge. The events are not cleared in between, so the one from the
    // first click must still stand alone.
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(image->width() + 10, image->height() / 2));
    QCOMPARE(panel->events, QStringList{"Image1 click"});
}

// ---- timer ----

void tst_Runtime::timerTicksOncePerInterval()
{
    // Must come before loadPanel(), since the constructor reads it to set and enable the timer.
    Panel::timerMs = 100;
    loadPanel();
    // Six ticks give five gaps to measure. They take about 600 ms, so the limit of 3 seconds
    // leaves room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(Panel::ticks.size() >= 6, 3000);

    // A coarse timer may fire up to 5% early; a loaded machine may make a tick late.
    QVERIFY2(Panel::ticks.first() >= 95, qPrintable(QString::number(Panel::ticks.first())));
    // Both ends of a gap can be off: a tick 5 ms late followed by one 5 ms early leaves 90 ms,
    // which is the lower limit.
    for (qsizetype i = 1; i < Panel::ticks.size(); ++i) {
        const qint64 gap = Panel::ticks[i] - Panel::ticks[i - 1];
        QVERIFY2(gap >= 90 && gap <= 250, qPrintable(QStringLiteral("tick %1 after %2 ms").arg(i).arg(gap)));
    }
}

// Tells apart a timer that runs from the load and one that starts when the form is shown, by
// making the load event slow enough for the two to differ clearly.
void tst_Runtime::timerCountsFromLoad()
{
    // The load event takes 400 ms, so a 600 ms timer ticks about 200 ms after the form shows.
    Panel::timerMs = 600;
    Panel::loadMs = 400;
    loadPanel();
    // Read when loadForm has returned, so it includes the 400 ms of the load event.
    const qint64 shownAt = Panel::sinceLoad.elapsed();
    QTRY_VERIFY_WITH_TIMEOUT(!Panel::ticks.isEmpty(), 3000);

    const qint64 first = Panel::ticks.first();
    // The limit of 570 ms is 600 less the 5% by which a coarse timer may be early.
    QVERIFY2(first >= 570, qPrintable(QStringLiteral("first tick %1 ms after the load").arg(first)));
    // Counted from the load, the tick comes about 200 ms after the show; counted from the show it
    // would take about 600. The limit of 450 lies between the two, with room for delay on the good
    // side.
    QVERIFY2(first - shownAt < 450,
             qPrintable(QStringLiteral("first tick %1 ms after the show").arg(first - shownAt)));
}

// A tick that is already due when the form unloads must be dropped, not delivered late.
void tst_Runtime::timerStopsWithUnload()
{
    Panel::timerMs = 50;
    Panel *panel = loadPanel();
    QTRY_VERIFY(!Panel::ticks.isEmpty());

    // The sleep is longer than the 50 ms interval and keeps the event loop from running, so
    // unload() is called with a tick outstanding.
    QThread::msleep(80);                            // the next tick is due, not yet delivered
    panel->unload();
    const qsizetype ticks = Panel::ticks.size();
    // Six intervals pass with the event loop running, enough for a timer that had kept going to
    // show itself.
    QTest::qWait(300);
    QCOMPARE(Panel::ticks.size(), ticks);
}

// ---- show and unload ----

void tst_Runtime::modalShowBlocksOtherForms()
{
    // The ticks serve as a sign of life: the panel must refuse clicks during the modal show while
    // its timer keeps running.
    Panel::timerMs = 50;
    Panel *panel = loadPanel();

    // What happens while the modal show runs, noted for after it returns.
    bool ranInsideShow = false, exposed = false, ticked = false, closedByButton = false;
    // A copy of the panel's events taken during the show. The checks wait until after it, because
    // a QVERIFY inside the handler would leave only the handler, with the dialog still open and
    // the show still waiting.
    QStringList eventsMeanwhile;
    QTimer whileModal;
    whileModal.setSingleShot(true);
    // Capturing the locals by reference is fine here, as this function is still on the stack,
    // waiting in the modal show, when the handler runs.
    connect(&whileModal, &QTimer::timeout, [&] {
        ranInsideShow = true;
        Dialog *dialog = Form::loaded<Dialog>();
        if (!dialog)
            return;
        // The clicks make sense only once the dialog is up; this wait runs events inside the loop
        // of the modal show.
        exposed = QTest::qWaitForWindowExposed(dialog);
        clickThroughWindow(panel->Command1);
        clickThroughWindow(panel->Image1);
        eventsMeanwhile = panel->events;
        const qsizetype before = Panel::ticks.size();
        // Three more ticks at 50 ms take about 150 ms. Counting from `before` leaves out those
        // that came before the dialog was open.
        ticked = QTest::qWaitFor([&] { return Panel::ticks.size() >= before + 3; }, 2000);
        clickThroughWindow(dialog->Close1);
        // Looked up again, not through `dialog`, since the click on Close1 has unloaded that form
        // by now.
        closedByButton = !Form::loaded<Dialog>();
        if (!closedByButton)
            dialog->unload();                       // do not leave the test hanging in the show
    });
    // An interval of 0 fires as soon as events are processed, and the next place that does so is
    // the modal show below.
    whileModal.start(0);

    Form::show<Dialog>(Modal);
    QVERIFY(ranInsideShow);                         // the show returned only after the dialog went
    QVERIFY(exposed);
    QCOMPARE(Dialog::loads, 1);
    QCOMPARE(eventsMeanwhile, QStringList{});       // the panel took no clicks meanwhile
    QVERIFY(ticked);                                // but its timer went on
    QVERIFY(closedByButton);
    QVERIFY(!Form::loaded<Dialog>());

    clickThroughWindow(panel->Command1);            // and takes them again now
    QCOMPARE(panel->events, QStringList{"Command1 click"});
}

// Changes what a fresh load or a new placement would undo: list, selection, caption and position.
// A show of the visible form must leave them as they are.
void tst_Runtime::showOnVisibleFormChangesNothing()
{
    Panel *panel = loadPanel();
    auto *list = child<QListWidget>(*panel, "List1");
    panel->List1->addEntry(QStringLiteral("alpha"));
    clickEntry(list, QStringLiteral("alpha"));
    panel->Caption1->setCaption(QStringLiteral("Changed"));
    panel->move(panel->pos() + QPoint(40, 30));
    const QPoint movedTo = panel->pos();

    Form::show<Panel>(Modeless);
    QCOMPARE(Form::loaded<Panel>(), panel);
    QCOMPARE(Panel::loads, 1);
    QCOMPARE(child<QLabel>(*panel, "Caption1")->text(), QStringLiteral("Changed"));
    // Four and not eight: had the load event run again on this form, the directions would have
    // been added a second time.
    QCOMPARE(entriesOf(child<QComboBox>(*panel, "Combo1")).size(), 4);
    QCOMPARE(panel->List1->selectedText(), QStringLiteral("alpha"));
    QCOMPARE(panel->pos(), movedTo);
}

// The new form is made while the window of the old one still awaits deletion, so the two must not
// be confused. After unload() the test uses only `fresh`, never `panel`.
void tst_Runtime::unloadThenShowLoadsAfresh()
{
    Panel *panel = loadPanel();
    panel->List1->addEntry(QStringLiteral("alpha"));
    panel->Caption1->setCaption(QStringLiteral("Changed"));
    pick(child<QComboBox>(*panel, "Combo1"), QStringLiteral("East"));

    panel->unload();
    Form::show<Panel>(Modeless);                    // at once, in the same handler
    Panel *fresh = Form::loaded<Panel>();
    QVERIFY(fresh);
    // Carries out the pending deletion now, so the checks that follow also show that removing the
    // old window leaves the new form alone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // the old window goes
    QVERIFY(QTest::qWaitForWindowExposed(fresh));

    QCOMPARE(Panel::loads, 2);
    // Just the new form may be listed; an entry left over from the old one would fail here.
    QCOMPARE(Form::loadedForms(), QList<Form *>{fresh});
    QCOMPARE(child<QLabel>(*fresh, "Caption1")->text(), QStringLiteral("Design time"));
    QCOMPARE(entriesOf(child<QListWidget>(*fresh, "List1")), QStringList{});
    auto *combo = child<QComboBox>(*fresh, "Combo1");
    QCOMPARE(entriesOf(combo), (QStringList{"North", "East", "South", "West"}));
    QCOMPARE(combo->currentText(), QString());
}

// Hiding a modal form must end the show that waits for it but keep the form loaded, so that a
// later show brings back the same one.
void tst_Runtime::modalShowReturnsWhenHidden()
{
    Panel *panel = loadPanel();
    bool hidden = false, stillInShow = false;
    QTimer hideIt, giveUp;
    hideIt.setSingleShot(true);
    giveUp.setSingleShot(true);
    // Runs inside the modal show, like the handler in modalShowBlocksOtherForms(), and notes its
    // result for afterwards.
    connect(&hideIt, &QTimer::timeout, [&] {
        Dialog *dialog = Form::loaded<Dialog>();
        if (!dialog || !QTest::qWaitForWindowExposed(dialog))
            return;
        dialog->hide();
        hidden = true;
        // Allows the show two seconds to return after the hide. If it does, stillInShow is still
        // false when it is checked; if not, the second handler unloads the dialog to free the
        // test.
        giveUp.start(2000);
    });
    connect(&giveUp, &QTimer::timeout, [&] {
        stillInShow = true;
        if (Dialog *dialog = Form::loaded<Dialog>())
            dialog->unload();                       // do not leave the test hanging in the show
    });
    hideIt.start(0);

    Form::show<Dialog>(Modal);
    QVERIFY(hidden);
    QVERIFY2(!stillInShow, "the modal show did not return when its form was hidden");
    Dialog *dialog = Form::loaded<Dialog>();
    QVERIFY(dialog);                                // hidden, not unloaded
    QVERIFY(!dialog->isVisible());
    // The dialog is still loaded, so this click shows that being hidden is enough to lift the
    // block.
    clickThroughWindow(panel->Command1);
    QCOMPARE(panel->events, QStringList{"Command1 click"});

    // Shown again modeless, the same form no longer blocks the others.
    Form::show<Dialog>(Modeless);
    // The same pointer and a load count of 1 together show that the hidden form was reused.
    QCOMPARE(Form::loaded<Dialog>(), dialog);
    QCOMPARE(Dialog::loads, 1);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    clickThroughWindow(panel->Command1);
    QCOMPARE(panel->events, (QStringList{"Command1 click", "Command1 click"}));
}

void tst_Runtime::windowKeptOnScreen_data()
{
    // In pixels, against the screen of the offscreen platform, whose frames are thin.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() and bottom() name the last pixel inside, so one is added to get the first
    // pixel beyond. A window of 200 pixels at right - 200 then ends exactly at the edge.
    const int right = area.right() + 1, bottom = area.bottom() + 1;
    QTest::addColumn<QRect>("placed");
    QTest::addColumn<Side>("across");                  // the edges the frame is moved to, if any
    QTest::addColumn<Side>("down");
    QTest::newRow("inside")                  << QRect(100, 100, 200, 100)        << Side::Kept << Side::Kept;
    // Ends 20 pixels short of both edges, which must be close enough to leave it alone.
    QTest::newRow("near the far corner")     << QRect(right - 220, bottom - 120, 200, 100) << Side::Kept << Side::Kept;
    QTest::newRow("past the right edge")     << QRect(right - 150, 100, 200, 100) << Side::Far  << Side::Kept;
    // From bottom - 99 a height of 100 reaches one pixel beyond the area, the smallest overrun
    // that calls for a move.
    QTest::newRow("one pixel past the foot") << QRect(100, bottom - 99, 200, 100) << Side::Kept << Side::Far;
    QTest::newRow("past both")               << QRect(right - 100, bottom - 40, 200, 100)  << Side::Far << Side::Far;
    // A window too large for the screen can't have both edges on it, so the left edge is the one
    // to keep in view, and the top edge in the next row.
    QTest::newRow("wider than the screen")   << QRect(100, 100, area.width() + 100, 100)  << Side::Near << Side::Kept;
    QTest::newRow("taller than the screen")  << QRect(100, 100, 200, area.height() + 100) << Side::Kept << Side::Near;
}

// Checks each direction by itself, because a form may be moved across and yet keep its place down
// the screen.
void tst_Runtime::windowKeptOnScreen()
{
    QFETCH(QRect, placed);
    QFETCH(Side, across);
    QFETCH(Side, down);
    Placed::where = inTwips(placed);
    Placed *form = loadForm<Placed>();
    QVERIFY(form);
    const QRect area = form->screen()->availableGeometry();
    const QRect frame = form->frameGeometry();
    // A form may be moved but not resized, even where it is larger than the screen.
    QCOMPARE(form->size(), placed.size());
    // A kept form is compared by its client area, which is what the placement describes. A moved
    // one is compared by its frame, since the border must be on the screen too.
    switch (across) {
    case Side::Kept: QCOMPARE(form->geometry().x(), placed.x()); break;
    case Side::Near: QCOMPARE(frame.left(), area.left()); break;
    case Side::Far:  QCOMPARE(frame.right(), area.right()); break;
    }
    switch (down) {
    case Side::Kept: QCOMPARE(form->geometry().y(), placed.y()); break;
    case Side::Near: QCOMPARE(frame.top(), area.top()); break;
    case Side::Far:  QCOMPARE(frame.bottom(), area.bottom()); break;
    }
}

// ---- message box ----

void tst_Runtime::messageBoxYesNo_data()
{
    // Yes is the default button, so Return and Enter give it, while Escape counts as No. Y and N
    // work without a modifier key.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    QTest::newRow("Return")  << int(Qt::Key_Return) << kAnswerYes;
    QTest::newRow("Enter")   << int(Qt::Key_Enter)  << kAnswerYes;
    QTest::newRow("Y")       << int(Qt::Key_Y)      << kAnswerYes;
    QTest::newRow("N")       << int(Qt::Key_N)      << kAnswerNo;
    QTest::newRow("Escape")  << int(Qt::Key_Escape) << kAnswerNo;
}

void tst_Runtime::messageBoxYesNo()
{
    QFETCH(int, key);
    QFETCH(int, answer);
    loadPanel();                                    // a form's handler asks, as in the program
    // Has to exist before messageBox() is called, because that call does not return until the box
    // is answered. It presses the key and notes what the box looked like.
    MessageBoxAnswer user(key);
    const int code = messageBox(QStringLiteral("Exit, are you sure?"), kYesNo, QStringLiteral("Leaving"));

    // Checked first, as the notes compared below mean something only if the box was seen and
    // answered.
    QVERIFY(user.answered());
    QCOMPARE(code, answer);
    QCOMPARE(user.title, QStringLiteral("Leaving"));
    QCOMPARE(user.text, QStringLiteral("Exit, are you sure?"));
    QCOMPARE(user.buttons, (QStringList{"Yes", "No"}));
    QCOMPARE(user.defaultButton, QStringLiteral("Yes"));
    QVERIFY(!user.hasIcon);
}

void tst_Runtime::messageBoxPlainOnAnyDesktop_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("Yes and No")         << kYesNo  << u"Leaving"_s              << QStringList{ u"Yes"_s, u"No"_s };
    QTest::newRow("Yes and No, long")   << kYesNo  << u"Exit from Hintro! v1.1"_s << QStringList{ u"Yes"_s, u"No"_s };
    QTest::newRow("OK")                 << kOkOnly << u"hintro"_s               << QStringList{ u"OK"_s };
    QTest::newRow("OK, long title")     << kOkOnly << u"A much longer title than the text"_s << QStringList{ u"OK"_s };
}

// On a desktop whose dialogs put No first and give buttons icons, the box still shows Yes
// first and no icon at all. (That its title has room in the title bar a window manager draws
// is seen from outside, by the end-to-end scenario.)
void tst_Runtime::messageBoxPlainOnAnyDesktop()
{
    QFETCH(int, buttons);
    QFETCH(QString, title);
    QFETCH(QStringList, shown);
    OtherDesktopStyle desktop;
    loadPanel();
    MessageBoxAnswer user(Qt::Key_Escape);
    messageBox(QStringLiteral("Exit?"), buttons, title);

    QVERIFY(user.answered());
    QCOMPARE(user.title, title);
    QCOMPARE(user.buttons, shown);
    QCOMPARE(user.defaultButton, shown.first());
    QVERIFY(!user.hasIcon);
    QCOMPARE(user.iconButtons, QStringList{});
}

void tst_Runtime::messageBoxBelongsToItsForm_data()
{
    QTest::addColumn<bool>("formGoes");
    QTest::addColumn<bool>("noForm");               // asked with no form loaded at all
    QTest::newRow("over the form that asks")            << false << false;
    QTest::newRow("its form unloaded while it is open") << true  << false;
    QTest::newRow("no form loaded")                     << false << true;
}

// The box stands in front of the form it is asked over, as a dialog of its window, and opens
// centred over it; that form going away while the box is open, with another form still loaded,
// leaves the box open to be answered. With no form loaded, the box is a window of its own.
void tst_Runtime::messageBoxBelongsToItsForm()
{
    QFETCH(bool, formGoes);
    QFETCH(bool, noForm);
    Panel *panel = nullptr;
    if (!noForm) {
        Placed::where = inTwips({ 600, 400, 200, 150 });
        loadForm<Placed>();                         // stays loaded: the program goes on
        panel = loadPanel();
        panel->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), panel);
    }
    const QPointer<QWindow> panelWindow = panel ? panel->windowHandle() : nullptr;
    QPointer<QWindow> owner;
    bool dialog = false, centred = false, stayed = false;
    ModalWatcher watcher(Qt::Key_N);
    watcher.beforeAnswer = [&](QMessageBox &box) {
        owner = box.windowHandle()->transientParent();
        dialog = box.windowType() == (noForm ? Qt::Window : Qt::Dialog);
        centred = noForm || (box.geometry().center() - panel->geometry().center()).manhattanLength() <= 2;
        if (formGoes) {
            panel->unload();
            QTest::qWait(50);                       // its deletion has happened
            stayed = box.isVisible();
        }
    };
    const int answer = messageBox(QStringLiteral("Exit, are you sure?"), kYesNo, QStringLiteral("Leaving"));

    // With no form loaded the program may have ended before the box, and then the answer counts
    // for nothing; the box is still shown and answered.
    if (!noForm)
        QCOMPARE(answer, kAnswerNo);
    QVERIFY(dialog);
    QVERIFY(centred);
    if (formGoes)
        QVERIFY(stayed);
    else
        QCOMPARE(owner.data(), panelWindow.data());     // no owner at all where no form is loaded
}

void tst_Runtime::dialogBelongsToTheFormShown_data()
{
    QTest::addColumn<bool>("formShown");
    QTest::newRow("over a shown form") << true;
    QTest::newRow("no form shown")     << false;
}

// A dialog form is a dialog of the form shown behind it; alone, it is a window of its own, with
// no owner, not one of the program's hidden leader window.
void tst_Runtime::dialogBelongsToTheFormShown()
{
    // Loads the dialog with or without a panel shown before it, and checks the window type and the
    // owner that follow from that.
    QFETCH(bool, formShown);
    Panel *panel = formShown ? loadPanel() : nullptr;
    Dialog *dialog = loadForm<Dialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowType(), formShown ? Qt::Dialog : Qt::Window);
    QCOMPARE(dialog->windowHandle()->transientParent(), panel ? panel->windowHandle() : nullptr);
    // Holds for both rows: even as a window of its own, which would normally have these buttons,
    // the dialog offers neither.
    QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
}

// ---- the end of the program, in a process of its own ----

void tst_Runtime::endOfProgram_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("output");
    // A timer of the first form is due when the program ends; its tick never shows.
    QTest::newRow("end program in a modal show") << "end-in-modal-show" << QStringList{
        "show modal", "modal form loaded", "modal form shown", "end program", "visible windows: 0",
        "event loop ended, status 0"};
    QTest::newRow("end program in a message box") << "end-in-message-box" << QStringList{
        "ask", "message box open", "end program", "visible windows: 0", "answer 0",
        "event loop ended, status 0"};
    // The program goes on after the second form unloads and ends with the first.
    QTest::newRow("last form unloaded") << "last-form-unloaded" << QStringList{
        "second form unloads", "first form closes", "event loop ended, status 0"};
}

// Ending the program would end the test run with it, so each scenario runs in a child process and
// is judged by its printed lines, exit status and error output.
void tst_Runtime::endOfProgram()
{
    QFETCH(QString, scenario);
    QFETCH(QStringList, output);
    ChildSetup child;
    // Gives the child the platform this process runs on, so it does not pick another one from its
    // surroundings.
    child.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
    const ChildRun run = runScenario(scenario, child.env);
    // The whole output is compared in order, so a late tick, a missing step or an extra line fails
    // the test.
    QCOMPARE(run.output, output);
    QCOMPARE(run.status, 0);                        // -1 had it crashed or not ended
    QCOMPARE(run.errors, QString());
}

// On a real X server with no window manager, where only the program makes a window active.
void tst_RuntimeOnX::formShownFromALoadThatUnloadsItsFormIsMadeActive()
{
    XServer x;
    // An empty string means that the server is running; otherwise it holds the reason, which
    // becomes the failure message.
    const QString failed = x.start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // Starts this same executable again with the arguments that main() recognises as a scenario,
    // so the test class is not run a second time.
    const XServer::Run run = x.run(QCoreApplication::applicationFilePath(),
                                   { QStringLiteral("--scenario"), QStringLiteral("load-unloads-its-form") });
    QCOMPARE(run.output, (QStringList{ QStringLiteral("active: Behind"), QStringLiteral("event loop ended, status 0") }));
    QCOMPARE(run.status, 0);
}

int main(int argc, char **argv)
{
    if (isScenario(argc, argv))
        return runScenarioOf(runtimeScenarios(), argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_Runtime unit;
    tst_RuntimeOnX onX;
    QTEST_SET_MAIN_SOURCE_PATH
    return runTests(argc, argv, unit, onX);
}

#include "tst_runtime.moc"
