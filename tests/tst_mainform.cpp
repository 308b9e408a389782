// The main window: what it shows at start, the system choices, the menu, the exit question and its layout.
#include "application.h"
#include "mainform.h"
#include "startprogram.h"
#include "support.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
// The titles of each system as the list box shows them, sorted.
const QStringList kGenesisShown = expected::shownAsListed(expected::genesisTitles);
// Each list passes through the same helper, so a test can compare it whole with entriesOf(list()):
// a missing, an extra or a misplaced title all fail the same way.
const QStringList kSegaCdShown = expected::shownAsListed(expected::segaCdTitles);
const QStringList kDosShown = expected::shownAsListed(expected::dosTitles);
// The entries go through titles() and not shownAsListed(): startsWithGenesis compares them with
// the drop-down one by one, in this order.
const QStringList kDropDownEntries = expected::titles(expected::dropDownEntries);

// What the user sees of the chosen system.
struct Shown {
    QStringList titles;
    // Empty while no title is selected, which is how the tests check that a choice cleared the
    // selection.
    QString selected;
    QString label;
    // The drop-down's current text, kept apart from the label because the two may differ: after
    // DOS from the drop-down and Windows from the menu it still reads DOS.
    QString dropDown;
    // Compares all four members, so QCOMPARE(shown(), was) fails when just one of them has
    // changed. A member added here joins every such comparison by itself.
    bool operator==(const Shown &) const = default;
};
}

namespace QTest {
// QCOMPARE calls this to print both sides when they differ. The specialization has to stand before
// the first QCOMPARE of two Shown values, or the compiler would already have used the general
// template.
template <> char *toString(const Shown &s)
{
    // All four texts go into one arg() call, which fills the places in a single pass, so a percent
    // sign inside a title is not taken for another place. QTest frees the returned string with
    // delete[], hence qstrdup.
    return qstrdup(qPrintable(u"label \"%1\", drop-down \"%2\", selected \"%3\", titles [\"%4\"]"_s
                                  .arg(s.label, s.dropDown, s.selected, s.titles.join(u"\", \""_s))));
}
}

// Drives one live main window through its menu, drop-down, list and pictures, and checks what the
// user would see. The window is loaded anew before each test function and each data row and
// unloaded after it, so no row depends on what another left behind. Most tests take a snapshot
// with shown(), act, and compare with a second snapshot or with the expected lists. Helpers that
// record started programs and answer message boxes are set up before the click they are to
// observe.
class tst_Mainform : public QObject
{
    Q_OBJECT
private:
    // The window under test. Unloading the forms deletes it, so a test that calls unloadAllForms()
    // itself must load a new one into this pointer before it uses the helpers below.
    Mainform *form = nullptr;
    // Looked up by name at each call instead of being kept, so it stays right after a test has
    // reloaded the form.
    QListWidget *list() const { return child<QListWidget>(*form, "ListGames"); }
    QComboBox *dropDown() const { return child<QComboBox>(*form, "Combo1"); }
    Shown shown() const
    {
        // The order follows the members of Shown: titles, selected, label, drop-down. Three of
        // them are plain strings, so two swapped here would still compile.
        return { entriesOf(list()), selectedTextOf(list()), child<QLabel>(*form, "lblSystem")->text(),
                 dropDown()->currentText() };
    }
    void choose(const QString &source);    // "menu:<item>" or "drop-down:<entry>"
    void focusTitlesOf(const QString &source);   // the list of a choice ("": at start), with the focus

private slots:
    void initTestCase() { ignorePlatformLimits(); }
    void init();
    void cleanup();

    void startsWithGenesis();
    void startsOnTitle_data();
    void startsOnTitle();
    void choosesSystem_data();
    void choosesSystem();
    void choosingAgainClearsSelection();
    void segaSaturnChangesNothing_data();
    void segaSaturnChangesNothing();
    void dropDownKeepsItsPickAfterMenuChoice();
    void menuBar();
    void accessLetters_data();
    void accessLetters();
    void exitAnsweredNoChangesNothing_data();
    void exitAnsweredNoChangesNothing();
    void exitAnsweredYesEndsProgram_data();
    void exitAnsweredYesEndsProgram();
    void closeRequestEndsWithoutQuestion();
    void windowPlacement();
    void controlLayout_data();
    void controlLayout();
    void fonts_data();
    void fonts();
    void focusAndTabOrder_data();
    void focusAndTabOrder();
    void imageDoubleClickIsOneClick_data();
    void imageDoubleClickIsOneClick();
    void listTakesOnlyTheLeftButton_data();
    void listTakesOnlyTheLeftButton();
    void pictures();

    void exitQuestionOnAnotherDesktop();
    void systemLabelCentred_data();
    void systemLabelCentred();
    void menuBarShowsEveryEntry_data();
    void menuBarShowsEveryEntry();
    void listKeysFromNoSelection_data();
    void listKeysFromNoSelection();
    void listPageKeyFromNoSelection_data();
    void listPageKeyFromNoSelection();
};

// Runs before each data row, not just once for a test function.
void tst_Mainform::init()
{
    form = loadForm<Mainform>();
    QVERIFY(form);
}

void tst_Mainform::cleanup()
{
    unloadAllForms();
    // Checked after the unloading, so that a test which leaves a question open fails here, and the
    // box does not block the clicks of the next test.
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_Mainform::choose(const QString &source)
{
    // Everything after the first colon: "menu:mnuSelectCD" gives mnuSelectCD, and "drop-down:Sega
    // 32X" gives "Sega 32X" with its space. A source without the menu prefix is taken as a
    // drop-down entry.
    const QString what = source.section(u':', 1);
    if (source.startsWith(u"menu:"_s))
        chooseMenuItem(*form, qPrintable(what));
    else
        pick(dropDown(), what);
}

void tst_Mainform::startsWithGenesis()
{
    QCOMPARE(shown(), (Shown{ kGenesisShown, u""_s, u"Sega Genesis"_s, u""_s }));
    // The empty current text alone would not tell "nothing picked" from an entry with an empty
    // text; index -1 does.
    QCOMPARE(dropDown()->currentIndex(), -1);
    QCOMPARE(entriesOf(dropDown()), kDropDownEntries);
    QCOMPARE(form->windowTitle(), u"Hintro! v1.1"_s);
}

// The desktop's search hands the window a title: it starts as if the user had picked the title's
// system from the Select menu and clicked the title, and only that once.
void tst_Mainform::startsOnTitle_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("menuItem");              // "": the window as at start
    QTest::newRow("the last Genesis title, scrolled to") << u"Sega Genesis"_s << u"Super Thunder Blade"_s << u"mnuSelectGen"_s;
    QTest::newRow("DOS") << u"DOS"_s << u"Wolfenstein 3-D"_s << u"mnuSelectDos"_s;
    QTest::newRow("the 32X title only the menu lists") << u"Sega 32X"_s << u"Cosmic Carnage"_s << u"mnuSelect32X"_s;
    QTest::newRow("the 32X Doom, with its space") << u"Sega 32X"_s << u"Doom "_s << u"mnuSelect32X"_s;
    QTest::newRow("Windows") << u"Windows"_s << u"Solitaire"_s << u"mnuSelectWin"_s;
    // The title does not belong to the system named, so the request has no effect and the window
    // is expected as at start.
    QTest::newRow("a title of another system") << u"DOS"_s << u"Sonic CD"_s << u""_s;
}

// Builds the expected state by hand, with a menu choice and a click, then unloads that window,
// hands over the title and loads a second window that must look the same. For the row without a
// menu item the hand-made state is simply the start state.
void tst_Mainform::startsOnTitle()
{
    QFETCH(QString, system);
    QFETCH(QString, title);
    QFETCH(QString, menuItem);
    if (!menuItem.isEmpty()) {
        choose(u"menu:"_s + menuItem);
        clickEntry(list(), title);
    }
    // Taken by value, since the window it describes is gone after the next line.
    const Shown picked = shown();
    unloadAllForms();

    startOnTitle({ system, title });
    form = loadForm<Mainform>();
    QVERIFY(form);
    QCOMPARE(shown(), picked);
    if (!menuItem.isEmpty()) {
        // value(0) gives a null pointer for an empty selection where first() would not be allowed,
        // so the check below can report it.
        const QListWidgetItem *selected = list()->selectedItems().value(0);
        QVERIFY(selected);
        // The current item is where the arrow keys go on from; a title selected without being
        // current would look right and yet react wrongly to the first key.
        QCOMPARE(list()->currentItem(), selected);
        // The whole row must lie inside the visible part of the list. This matters for the last of
        // the 22 Genesis titles, which has to be scrolled to.
        QVERIFY(list()->viewport()->rect().contains(list()->visualItemRect(selected)));
    }

    unloadAllForms();                                   // the next start is as always
    form = loadForm<Mainform>();
    QCOMPARE(shown(), (Shown{ kGenesisShown, u""_s, u"Sega Genesis"_s, u""_s }));
}

void tst_Mainform::choosesSystem_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("drop-down Sega Genesis") << u"drop-down:Sega Genesis"_s << u"Sega Genesis"_s << kGenesisShown;
    QTest::newRow("drop-down Sega CD") << u"drop-down:Sega CD"_s << u"Sega CD"_s << kSegaCdShown;
    // The same system gives one title from the drop-down and two from the menu, so the two Sega
    // 32X rows share a label but not their titles.
    QTest::newRow("drop-down Sega 32X: one title") << u"drop-down:Sega 32X"_s << u"Sega 32X"_s << expected::titles(expected::dropDown32xTitles);
    QTest::newRow("drop-down DOS") << u"drop-down:DOS"_s << u"DOS"_s << kDosShown;
    QTest::newRow("menu Sega Genesis") << u"menu:mnuSelectGen"_s << u"Sega Genesis"_s << kGenesisShown;
    QTest::newRow("menu Sega CD") << u"menu:mnuSelectCD"_s << u"Sega CD"_s << kSegaCdShown;
    QTest::newRow("menu Sega 32X: two titles") << u"menu:mnuSelect32X"_s << u"Sega 32X"_s
                                               << expected::shownAsListed(expected::menu32xTitles);
    QTest::newRow("menu DOS") << u"menu:mnuSelectDos"_s << u"DOS"_s << kDosShown;
    QTest::newRow("menu Windows") << u"menu:mnuSelectWin"_s << u"Windows"_s
                                  << expected::shownAsListed(expected::windowsTitles);
}

void tst_Mainform::choosesSystem()
{
    QFETCH(QString, source);
    QFETCH(QString, label);
    QFETCH(QStringList, titles);
    // Starting from a different system makes sure that the titles and label seen at the end come
    // from the choice itself. For the row "menu Sega CD" the steps are Sega CD, then DOS, a click
    // on the first DOS title, and Sega CD again.
    choose(u"menu:mnuSelectCD"_s);           // start from another system than the one chosen
    if (label == u"Sega CD"_s)
        choose(u"menu:mnuSelectDos"_s);
    // Selects a title, so that the empty selection checked at the end shows that the choice
    // cleared it.
    clickEntry(list(), list()->item(0)->text());
    choose(source);
    // The drop-down's text is left out of the checks below, because a menu choice does not change
    // it and its value therefore depends on the source.
    const Shown now = shown();
    QCOMPARE(now.titles, titles);
    QCOMPARE(now.label, label);
    QCOMPARE(now.selected, u""_s);
}

void tst_Mainform::choosingAgainClearsSelection()
{
    clickEntry(list(), u"Golden Axe"_s);
    QCOMPARE(selectedTextOf(list()), u"Golden Axe"_s);
    // Sega Genesis is already shown, but the drop-down still stands at no entry, so this is a real
    // pick. It refills the same titles, drops the selection and leaves the entry showing.
    pick(dropDown(), u"Sega Genesis"_s);
    QCOMPARE(shown(), (Shown{ kGenesisShown, u""_s, u"Sega Genesis"_s, u"Sega Genesis"_s }));
}

void tst_Mainform::segaSaturnChangesNothing_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("at start") << u""_s;
    QTest::newRow("after DOS from the drop-down") << u"drop-down:DOS"_s;
    QTest::newRow("after Windows from the menu") << u"menu:mnuSelectWin"_s;
}

void tst_Mainform::segaSaturnChangesNothing()
{
    QFETCH(QString, before);
    if (!before.isEmpty())
        choose(before);
    // The second title is there in each row: 22 titles at start, six for DOS, two for Windows.
    // With a title selected, "changes nothing" covers the selection too.
    clickEntry(list(), list()->item(1)->text());
    const Shown was = shown();
    // Without this, a click that selected nothing would let the comparison pass on two empty
    // selections.
    QVERIFY(!was.selected.isEmpty());
    chooseMenuItem(*form, "mnuSelectSaturn");
    QCOMPARE(shown(), was);
}

void tst_Mainform::dropDownKeepsItsPickAfterMenuChoice()
{
    pick(dropDown(), u"DOS"_s);
    chooseMenuItem(*form, "mnuSelectWin");
    // The label and titles follow the menu, while the drop-down goes on showing DOS, its own last
    // pick.
    QCOMPARE(shown(), (Shown{ { u"Minesweeper"_s, u"Solitaire"_s }, u""_s, u"Windows"_s, u"DOS"_s }));
}

void tst_Mainform::menuBar()
{
    QMenuBar *bar = form->findChild<QMenuBar *>();
    QVERIFY(bar);
    QStringList onBar;
    for (QAction *a : bar->actions())
        onBar << a->text();
    QCOMPARE(onBar, (QStringList{ u"&Select"_s, u"&About..."_s, u"E&xit..."_s }));
    // Neither entry has a menu below it: both act directly when chosen.
    QVERIFY(child<QAction>(*form, "mnuAbout")->menu() == nullptr);
    QVERIFY(child<QAction>(*form, "mnuExit")->menu() == nullptr);

    auto *select = child<QMenu>(*form, "mnuSelect");
    QStringList items, names;
    for (QAction *a : select->actions()) {
        items << a->text();
        names << a->objectName();
        // Checked item by item with the item's text as the message, so a failure names the entry
        // that has a separator, check mark, shortcut or disabled state.
        QVERIFY2(!a->isSeparator() && !a->isCheckable() && a->shortcut().isEmpty()
                     && a->isEnabled() && a->isVisible(),
                 qPrintable(a->text()));
    }
    QCOMPARE(items, (QStringList{ u"Sega &Genesis"_s, u"Sega &CD"_s, u"Sega &32X"_s,
                                  u"&Sega Saturn"_s, u"&DOS"_s, u"&Windows"_s }));
    // The names are compared as well as the texts because the other tests choose items by name; in
    // the same order, they tie each name to its text.
    QCOMPARE(names, (QStringList{ u"mnuSelectGen"_s, u"mnuSelectCD"_s, u"mnuSelect32X"_s,
                                  u"mnuSelectSaturn"_s, u"mnuSelectDos"_s, u"mnuSelectWin"_s }));
}

void tst_Mainform::accessLetters_data()
{
    QTest::addColumn<int>("letter");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("count");
    QTest::newRow("Alt+S, G: Sega Genesis") << int(Qt::Key_G) << u"Sega Genesis"_s << 22;
    QTest::newRow("Alt+S, C: Sega CD") << int(Qt::Key_C) << u"Sega CD"_s << 13;
    QTest::newRow("Alt+S, 3: Sega 32X") << int(Qt::Key_3) << u"Sega 32X"_s << 2;
    QTest::newRow("Alt+S, D: DOS") << int(Qt::Key_D) << u"DOS"_s << 6;
    QTest::newRow("Alt+S, W: Windows") << int(Qt::Key_W) << u"Windows"_s << 2;
    // S inside the open menu is Sega Saturn, which changes nothing, so the label and the 13 titles
    // are those of Sega CD, chosen before the keys.
    QTest::newRow("Alt+S, S: Sega Saturn, nothing") << int(Qt::Key_S) << u"Sega CD"_s << 13;
}

void tst_Mainform::accessLetters()
{
    QFETCH(int, letter);
    QFETCH(QString, label);
    QFETCH(int, count);
    chooseMenuItem(*form, "mnuSelectCD");
    QTest::keyClick(form, Qt::Key_S, Qt::AltModifier);
    auto *select = child<QMenu>(*form, "mnuSelect");
    QTRY_VERIFY(select->isVisible());
    // Sent to the open menu and without Alt: the letter belongs to the menu's own entries, whereas
    // Alt+S before it went to the window.
    QTest::keyClick(select, static_cast<Qt::Key>(letter));
    // The label and list are read only once the menu has closed, since the menu may need the event
    // loop to get there.
    QTRY_VERIFY(!select->isVisible());
    QCOMPARE(child<QLabel>(*form, "lblSystem")->text(), label);
    QCOMPARE(list()->count(), count);
}

void tst_Mainform::exitAnsweredNoChangesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("key");
    QTest::newRow("Exit image, N") << u"Exit"_s << int(Qt::Key_N);
    QTest::newRow("E&xit... on the menu bar, Escape") << u"mnuExit"_s << int(Qt::Key_Escape);
    QTest::newRow("Alt+X, N") << u"Alt+X"_s << int(Qt::Key_N);
}

void tst_Mainform::exitAnsweredNoChangesNothing()
{
    QFETCH(QString, how);
    QFETCH(int, key);
    // Makes all four parts of the snapshot differ from an empty one: DOS titles, label and
    // drop-down, with Doom selected. A question that reset any of them would then be noticed.
    pick(dropDown(), u"DOS"_s);
    clickEntry(list(), u"Doom"_s);
    const Shown was = shown();

    // Has to exist before the question is asked, as it is what gives the key to the box. The three
    // ways of asking below share the checks after them.
    MessageBoxAnswer answer(key);
    if (how == u"Exit"_s)
        QTest::mouseClick(child<QLabel>(*form, "Exit"), Qt::LeftButton);
    else if (how == u"mnuExit"_s)
        chooseMenuItem(*form, "mnuExit");
    else
        QTest::keyClick(form, Qt::Key_X, Qt::AltModifier);
    QTRY_VERIFY(answer.answered());

    QCOMPARE(answer.title, u"Exit from Hintro! v1.1"_s);
    QCOMPARE(answer.text, u"Exit, are you sure?"_s);
    QCOMPARE(answer.buttons, (QStringList{ u"Yes"_s, u"No"_s }));
    QCOMPARE(answer.defaultButton, u"Yes"_s);
    QVERIFY(!answer.hasIcon);
    // That the answer was given does not yet mean the box has closed, so its end is waited for
    // before the window is looked at.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(!programEnded());
    QVERIFY(form->isVisible());
    QCOMPARE(shown(), was);
}

void tst_Mainform::exitAnsweredYesEndsProgram_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Exit image") << u"Exit"_s;
    QTest::newRow("E&xit... on the menu bar") << u"mnuExit"_s;
}

void tst_Mainform::exitAnsweredYesEndsProgram()
{
    QFETCH(QString, how);
    // Ending the program may delete the window, and this pointer then turns null by itself where
    // the plain form pointer would dangle.
    QPointer<Mainform> watched(form);
    MessageBoxAnswer answer(Qt::Key_Return);     // Enter answers Yes
    if (how == u"Exit"_s)
        QTest::mouseClick(child<QLabel>(*form, "Exit"), Qt::LeftButton);
    else
        chooseMenuItem(*form, "mnuExit");
    QTRY_VERIFY(answer.answered());
    QTRY_VERIFY(programEnded());
    // Either outcome counts as gone: the window deleted, or still there but hidden.
    QVERIFY(!watched || !watched->isVisible());
    QVERIFY(Form::loadedForms().isEmpty());
}

void tst_Mainform::closeRequestEndsWithoutQuestion()
{
    // No question is expected. Should one come, it is answered with No and recorded, so the test
    // fails at the check below and does not hang on an open box.
    MessageBoxAnswer answer(Qt::Key_N);
    QPointer<Mainform> watched(form);               // unloading deletes the window
    QVERIFY(form->close());
    // Gives anything posted by the close its turn, so that a question asked a little later would
    // be seen too.
    QCoreApplication::processEvents();
    QVERIFY(!answer.answered());
    QVERIFY(!watched || !watched->isVisible());
    QVERIFY(Form::loadedForms().isEmpty());
    QVERIFY(programEnded());
}

void tst_Mainform::windowPlacement()
{
    // The client area, below the menu bar, is 230 x 328 at (101, 131) on the screen.
    QWidget *client = form->centralWidget();
    // Position on the screen and size are checked together, for the client area alone; the menu
    // bar's height is not part of the 328.
    QCOMPARE(QRect(client->mapToGlobal(QPoint(0, 0)), client->size()), QRect(101, 131, 230, 328));
    QMenuBar *bar = form->findChild<QMenuBar *>();
    // bottom() is the last row inside the bar, so the next row is one more: a bar of 22 rows from
    // 0 has its bottom at 21, and the client area must start at 22.
    QCOMPARE(bar->geometry().bottom() + 1, client->geometry().top());
    QCOMPARE(form->minimumSize(), form->maximumSize());       // not resizable
    QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
}

void tst_Mainform::controlLayout_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("Picture1") << u"Picture1"_s << u"client"_s << QRect(0, 0, 230, 33);
    QTest::newRow("Exit") << u"Exit"_s << u"Picture1"_s << QRect(0, 0, 32, 32);
    QTest::newRow("Image3") << u"Image3"_s << u"Picture1"_s << QRect(32, 0, 32, 32);
    // Positions count from the container's corner, not the window's. Combo1 covers columns 96 to
    // 192 (96 + 97 - 1), so its last column is also the first of Image2 at 192; the two overlap by
    // that one pixel.
    QTest::newRow("Combo1") << u"Combo1"_s << u"Picture1"_s << QRect(96, 0, 97, 20);
    QTest::newRow("Image2") << u"Image2"_s << u"Picture1"_s << QRect(192, 0, 32, 32);
    QTest::newRow("lblSystem") << u"lblSystem"_s << u"client"_s << QRect(24, 40, 177, 33);
    QTest::newRow("ListGames") << u"ListGames"_s << u"client"_s << QRect(16, 80, 193, 210);
    QTest::newRow("Command1") << u"Command1"_s << u"client"_s << QRect(16, 296, 193, 25);
}

void tst_Mainform::controlLayout()
{
    QFETCH(QString, control);
    QFETCH(QString, container);
    QFETCH(QRect, geometry);
    auto *w = child<QWidget>(*form, qPrintable(control));
    // The parent is checked too, because the geometry means nothing without it: moved to another
    // container, the same numbers would be another place on screen.
    QCOMPARE(w->parentWidget()->objectName(), container);
    QCOMPARE(w->geometry(), geometry);
    QVERIFY(w->isVisible() && w->isEnabled());
}

void tst_Mainform::fonts_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::newRow("Combo1") << u"Combo1"_s << u"MS Sans Serif"_s << 8.25 << false;
    QTest::newRow("lblSystem") << u"lblSystem"_s << u"MS Sans Serif"_s << 18.0 << true;
    // The expected values are the application's own font, read at run time, as this control is
    // given no font of its own and the desktop decides what that is.
    QTest::newRow("ListGames") << u"ListGames"_s << u"Arial"_s << 9.75 << false;
    QTest::newRow("Command1, the default font") << u"Command1"_s << QApplication::font().family()
                                                << QApplication::font().pointSizeF() << false;
}

void tst_Mainform::fonts()
{
    QFETCH(QString, control);
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    // The font as requested; its size and weight are exact on any system, unlike the family, which
    // depends on what is installed.
    const QFont font = child<QWidget>(*form, qPrintable(control))->font();
    QCOMPARE(font.pointSizeF(), points);
    QCOMPARE(font.bold(), bold);
    // A real font stands in for a named one the system lacks: Arial's metric twin where it is
    // installed. What counts is the font shown, not how the request spells it.
    const QString used = QFontInfo(font).family();
    QVERIFY2(!used.isEmpty(), qPrintable(control));
    // Three cases follow. A named family that is missing must be shown in Liberation Sans where
    // that is installed. A control with the default font must ask for the application's family.
    // For a named family that is installed, or missing along with Liberation Sans, only the check
    // above counts.
    const bool named = family != QApplication::font().family();
    if (named && !QFontDatabase::families().contains(family)
        && QFontDatabase::families().contains(u"Liberation Sans"_s))
        QCOMPARE(used, u"Liberation Sans"_s);
    else if (!named)
        QCOMPARE(font.family(), family);
}

void tst_Mainform::focusAndTabOrder_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("order");
    // Both orders begin after ListGames, which has the focus at start, and end on it, so each row
    // is one full circle.
    QTest::newRow("Tab") << int(Qt::Key_Tab)
                         << QStringList{ u"Picture1"_s, u"Command1"_s, u"Combo1"_s, u"ListGames"_s };
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab)
                               << QStringList{ u"Combo1"_s, u"Command1"_s, u"Picture1"_s, u"ListGames"_s };
}

void tst_Mainform::focusAndTabOrder()
{
    QFETCH(int, key);
    QFETCH(QStringList, order);
    form->activateWindow();
    // Only an active window has a focus widget; without this wait focusWidget() could be null.
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTRY_COMPARE(QApplication::focusWidget(), list());
    QStringList visited;
    for (int i = 0; i < order.size(); ++i) {
        // Each key goes to the widget that has the focus at that moment, as a real keyboard would
        // send it. With four presses and the list visited last, an additional stop on the way
        // would shift the names and fail.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, order);
}

void tst_Mainform::imageDoubleClickIsOneClick_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<QStringList>("seen");
    QTest::newRow("Image3: one viewer") << u"Image3"_s
                                        << QStringList{ uR"(notepad.exe c:\hintro\vocab.txt)"_s } << QStringList{};
    QTest::newRow("Image2: About once") << u"Image2"_s << QStringList{} << QStringList{ u"About, modal"_s };
    QTest::newRow("Exit: one question") << u"Exit"_s << QStringList{} << QStringList{ u"exit question"_s };
}

void tst_Mainform::imageDoubleClickIsOneClick()
{
    QFETCH(QString, image);
    QFETCH(QStringList, started);
    QFETCH(QStringList, seen);
    auto *picture = child<QLabel>(*form, qPrintable(image));
    // Both observers are in place before the first click, so a program started or a box opened by
    // the single click is counted along with one from the double-click.
    StartRecorder recorder;
    ModalWatcher watcher;
    // A double-click as the window system sends it: press, release, then the second press
    // that Qt turns into a double-click, and its release.
    QTest::mouseClick(picture, Qt::LeftButton);
    QTest::mouseDClick(picture, Qt::LeftButton);
    QTest::mouseRelease(picture, Qt::LeftButton);
    QTRY_COMPARE(watcher.seen, seen);
    QTest::qWait(50);                               // and nothing more follows
    QCOMPARE(watcher.seen, seen);
    // The whole list is compared, so a second viewer started by the same double-click fails even
    // though its command line is right.
    QCOMPARE(recorder.commandLines(), started);
    QVERIFY(!programEnded());
}

void tst_Mainform::listTakesOnlyTheLeftButton_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<QString>("selected");            // by a left click before
    QTest::newRow("right click, none selected") << int(Qt::RightButton) << false << u""_s;
    QTest::newRow("right click, another selected") << int(Qt::RightButton) << false << u"Golden Axe"_s;
    QTest::newRow("right double-click") << int(Qt::RightButton) << true << u"Golden Axe"_s;
    QTest::newRow("right double-click, none selected") << int(Qt::RightButton) << true << u""_s;
    QTest::newRow("middle click") << int(Qt::MiddleButton) << false << u""_s;
    QTest::newRow("middle double-click") << int(Qt::MiddleButton) << true << u"Golden Axe"_s;
}

void tst_Mainform::listTakesOnlyTheLeftButton()
{
    QFETCH(int, button);
    QFETCH(bool, doubleClick);
    QFETCH(QString, selected);
    if (!selected.isEmpty())
        clickEntry(list(), selected);
    StartRecorder recorder;
    // Another title than the Golden Axe some rows select first, so a wrongly accepted click would
    // show as a changed selection.
    const QListWidgetItem *target = list()->findItems(u"Jurassic Park"_s, Qt::MatchExactly).first();
    const QPoint at = list()->visualItemRect(target).center();
    const auto b = Qt::MouseButton(button);
    // Clicks go to the viewport, because that is the widget holding the rows, and visualItemRect()
    // gives its place in the viewport's coordinates.
    QTest::mouseClick(list()->viewport(), b, {}, at);
    if (doubleClick)
        QTest::mouseDClick(list()->viewport(), b, {}, at);
    // Dragged with the button held, over the next entry: still nothing.
    QTest::mousePress(list()->viewport(), b, {}, at);
    // In a move event no button is the cause, hence NoButton, while the held one is given as the
    // button state. Built by hand, the event says so plainly, as a drag selection depends on it.
    QMouseEvent drag(QEvent::MouseMove, QPointF(at + QPoint(0, 16)), list()->viewport()->mapToGlobal(QPointF(at)),
                     Qt::NoButton, b, {});
    QApplication::sendEvent(list()->viewport(), &drag);
    QTest::mouseRelease(list()->viewport(), b, {}, at + QPoint(0, 16));
    // The selection must be what the left click made it before, which for the rows without one is
    // none.
    QCOMPARE(selectedTextOf(list()), selected);
    QCOMPARE(recorder.commandLines(), QStringList{});
}

void tst_Mainform::pictures()
{
    const struct { const char *name, *readAs; } images[] = {
        { "Exit", "Exit" }, { "Image3", "Vocabulary" }, { "Image2", "About" },
    };
    for (const auto &[name, readAs] : images) {
        auto *image = child<QLabel>(*form, name);
        QCOMPARE(image->pixmap().size(), QSize(32, 32));
        // The transparent pixels let the ground behind the picture show through; without an alpha
        // channel they would be painted over it.
        QVERIFY2(image->pixmap().hasAlphaChannel(), name);
        QCOMPARE(image->accessibleName(), QLatin1String(readAs));     // what a screen reader says
    }
}

// A desktop whose dialogs put No first and give their buttons icons changes nothing of the
// question: Yes before No, no icon. (That its whole title shows in the title bar a window
// manager draws is seen from outside, by the end-to-end scenario.)
void tst_Mainform::exitQuestionOnAnotherDesktop()
{
    // Set up before the click, because the question is only built then and takes its button order
    // and icons from the style in force.
    OtherDesktopStyle desktop;
    const Shown was = shown();
    MessageBoxAnswer answer(Qt::Key_N);
    QTest::mouseClick(child<QLabel>(*form, "Exit"), Qt::LeftButton);
    QTRY_VERIFY(answer.answered());

    QCOMPARE(answer.title, u"Exit from Hintro! v1.1"_s);
    QCOMPARE(answer.buttons, (QStringList{ u"Yes"_s, u"No"_s }));
    QCOMPARE(answer.defaultButton, u"Yes"_s);
    QVERIFY(!answer.hasIcon);
    QCOMPARE(answer.iconButtons, QStringList{});
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(!programEnded());
    QCOMPARE(shown(), was);
}

void tst_Mainform::systemLabelCentred_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("at start")   << u""_s;
    QTest::newRow("Sega CD")    << u"menu:mnuSelectCD"_s;
    QTest::newRow("DOS")        << u"drop-down:DOS"_s;
    QTest::newRow("Windows")    << u"menu:mnuSelectWin"_s;
}

// As drawn: the caption stands in the middle of its box, whatever its length.
void tst_Mainform::systemLabelCentred()
{
    QFETCH(QString, source);
    if (!source.isEmpty())
        choose(source);
    auto *label = child<QLabel>(*form, "lblSystem");
    const QRect ink = inkOf(label);
    QVERIFY(!ink.isEmpty());
    // The last column of the label is its width less one. In 177 pixels, ink from 40 to 135 leaves
    // 40 on the left and 176 - 135 = 41 on the right.
    const int leftGap = ink.left(), rightGap = label->width() - 1 - ink.right();
    // Both gaps must be more than zero, so a caption that fills or overruns its box fails even
    // when it is even on both sides. The two pixels allow for an odd remainder and for the room a
    // letter keeps around its ink.
    QVERIFY2(leftGap > 0 && rightGap > 0 && std::abs(leftGap - rightGap) <= 2,
             qPrintable(u"\"%1\" drawn from x %2 to %3 in %4 px"_s
                            .arg(label->text()).arg(ink.left()).arg(ink.right()).arg(label->width())));
}

// Makes the application object and runs the private slots in the order the class declares them. It
// needs only the class declaration, so the test functions defined after it run as well.
QTEST_MAIN(tst_Mainform)
void tst_Mainform::menuBarShowsEveryEntry_data()
{
    QTest::addColumn<double>("points");
    QTest::newRow("9 pt") << 9.0;
    QTest::newRow("11 pt") << 11.0;
    QTest::newRow("14 pt") << 14.0;
    QTest::newRow("18 pt") << 18.0;
}

// With the desktop's font at this size, all three entries stand on the one line of the menu
// bar, none folded away, and the client area keeps its size below it.
void tst_Mainform::menuBarShowsEveryEntry()
{
    QFETCH(double, points);
    // init() has already loaded a window with the old font; the one to test has to be built after
    // the font is set.
    unloadAllForms();
    const QFont before = QApplication::font();
    // A failing check returns from the function at once, and this still runs then. The forms go
    // first, so no window is alive when the font changes back for the tests that follow.
    auto restore = qScopeGuard([&] { unloadAllForms(); QApplication::setFont(before); });
    QFont desktop = before;
    desktop.setPointSizeF(points);
    QApplication::setFont(desktop);
    form = loadForm<Mainform>();
    QMenuBar *bar = form->menuBar();
    for (QAction *entry : bar->actions()) {
        // The place is empty for an entry the bar does not lay out, so emptiness is checked along
        // with lying inside the bar.
        const QRect place = bar->actionGeometry(entry);
        QVERIFY2(!place.isEmpty() && bar->rect().contains(place),
                 qPrintable(u"%1 at %2 pt: %3,%4 %5x%6 in a bar %7 wide"_s.arg(entry->text()).arg(points)
                                .arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height())
                                .arg(bar->width())));
    }
    // Qt's own button for entries that do not fit on the bar. It may be absent or merely hidden;
    // visible, it would mean that an entry was folded away.
    const auto *more = bar->findChild<QWidget *>(u"qt_menubar_ext_button"_s);
    QVERIFY(!more || !more->isVisible());
    // The bar may use a smaller font than the desktop's to keep its entries on one line, never a
    // larger one. Only the 9 pt row must match exactly.
    QVERIFY(QFontInfo(bar->font()).pointSizeF() <= QFontInfo(desktop).pointSizeF());
    if (points <= 9)                                  // where it fits, the desktop's own font
        QCOMPARE(QFontInfo(bar->font()).pointSizeF(), QFontInfo(desktop).pointSizeF());
    QCOMPARE(child<QWidget>(*form, "client")->size(), QSize(230, 328));
}

void tst_Mainform::focusTitlesOf(const QString &source)
{
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    // The choice comes before the focus is set, since working the menu or the drop-down can take
    // the focus elsewhere.
    if (!source.isEmpty())
        choose(source);
    list()->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), list());
}

void tst_Mainform::listKeysFromNoSelection_data()
{
    QTest::addColumn<QString>("source");              // "" for the list at start
    QTest::addColumn<QList<int>>("keys");             // pressed once the list has the focus
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("keypad");                 // the keys as the number pad sends them
    const QList<std::pair<const char *, int>> firstKeys = {
        { "Down", Qt::Key_Down }, { "Up", Qt::Key_Up }, { "Home", Qt::Key_Home },
        { "End", Qt::Key_End }, { "PageUp", Qt::Key_PageUp }, { "PageDown", Qt::Key_PageDown },
    };
    for (const auto &[name, key] : firstKeys) {
        // From no selection, End goes to the last title and the other keys to the first, Up and
        // PageUp included. PageDown on the long list is the exception and has its own test.
        const bool last = key == Qt::Key_End, page = key == Qt::Key_PageDown;
        if (!page)                                    // a page on: listPageKeyFromNoSelection
            QTest::addRow("22 titles, %s", name)
                << u""_s << QList<int>{ key } << (last ? kGenesisShown.last() : kGenesisShown.first()) << false;
        // With a single title, all six keys must land on it, so this row is added for PageDown
        // too.
        QTest::addRow("one title, %s", name) << u"drop-down:Sega 32X"_s << QList<int>{ key } << u"Doom "_s << false;
    }
    QTest::newRow("22 titles, keypad Down") << u""_s << QList<int>{ Qt::Key_Down } << kGenesisShown.first() << true;
    // Once a title is selected, the keys move on from it.
    QTest::newRow("22 titles, Down, Down") << u""_s << QList<int>{ Qt::Key_Down, Qt::Key_Down } << kGenesisShown.at(1)
                                           << false;
    // End selects the last of 22 titles, index 21, and Up then goes to index 20. In the row
    // before, the first Down takes index 0 and the second index 1.
    QTest::newRow("22 titles, End, Up") << u""_s << QList<int>{ Qt::Key_End, Qt::Key_Up } << kGenesisShown.at(20)
                                        << false;
    QTest::newRow("22 titles, Down, End, Home")
        << u""_s << QList<int>{ Qt::Key_Down, Qt::Key_End, Qt::Key_Home } << kGenesisShown.first() << false;
    QTest::newRow("one title, Down, Down") << u"drop-down:Sega 32X"_s << QList<int>{ Qt::Key_Down, Qt::Key_Down }
                                           << u"Doom "_s << false;
    QTest::newRow("Sega CD after a refill, Down")
        << u"menu:mnuSelectCD"_s << QList<int>{ Qt::Key_Down } << kSegaCdShown.first() << false;
}

void tst_Mainform::listKeysFromNoSelection()
{
    QFETCH(QString, source);
    QFETCH(QList<int>, keys);
    QFETCH(QString, selected);
    QFETCH(bool, keypad);
    focusTitlesOf(source);
    // The point of the test is the first key with nothing selected, so the start state is checked
    // before a key is pressed.
    QCOMPARE(list()->selectedItems().size(), 0);
    StartRecorder recorder;
    for (int key : keys)
        QTest::keyClick(list(), Qt::Key(key), keypad ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(selectedTextOf(list()), selected);
    // Counted as well as read, so that keys which added to the selection instead of moving it
    // would fail.
    QCOMPARE(list()->selectedItems().size(), 1);
    QCOMPARE(list()->currentItem()->text(), selected);     // the keys go on from it
    // Moving through the list with the keys must only select; no program may be started by it.
    QCOMPARE(recorder.commandLines(), QStringList{});
}

void tst_Mainform::listPageKeyFromNoSelection_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("22 titles") << u""_s;
    QTest::newRow("DOS, six titles") << u"menu:mnuSelectDos"_s;
}

// PageDown as the first key selects the title a page on from the first, as it does from the
// first title selected.
void tst_Mainform::listPageKeyFromNoSelection()
{
    QFETCH(QString, source);
    focusTitlesOf(source);
    // Finds the expected title by doing it: first title selected, then PageDown. How far a page
    // reaches depends on the height of a row in the font in use, so no title is written down here.
    clickEntry(list(), list()->item(0)->text());
    QTest::keyClick(list(), Qt::Key_PageDown);
    const QString aPageOn = selectedTextOf(list());
    // If PageDown had not moved, the comparison at the end would accept a key that only selects
    // the first title.
    QVERIFY(aPageOn != list()->item(0)->text());

    // The start list has no source of its own, so Sega Genesis is chosen from the menu to refill
    // it. The refill clears the selection left by the first half.
    choose(source.isEmpty() ? u"menu:mnuSelectGen"_s : source);   // a refill: nothing selected
    QCOMPARE(list()->selectedItems().size(), 0);
    QTest::keyClick(list(), Qt::Key_PageDown);
    QCOMPARE(selectedTextOf(list()), aPageOn);
    QCOMPARE(list()->selectedItems().size(), 1);
}

#include "tst_mainform.moc"
