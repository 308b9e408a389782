// What a screen reader finds in both windows, and the toolbar strip worked from the keyboard alone.
#include "about.h"
#include "application.h"
#include "mainform.h"
#include "startprogram.h"
#include "support.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
// A missing interface ends the whole program through qFatal, not just the running test, so callers
// use the result without a null check. Qt keeps the interface in its own cache and owns it; no
// caller deletes it.
QAccessibleInterface *accessibleOf(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        qFatal("%s has no accessible interface", qPrintable(object->objectName()));
    return iface;
}

// An object with no action interface gives an empty list, the same as one that offers no actions,
// so a check that an action is absent holds for both.
QStringList actionsOf(QObject *object)
{
    QAccessibleActionInterface *actions = accessibleOf(object)->actionInterface();
    return actions ? actions->actionNames() : QStringList{};
}
}

// Qt Test runs the private slots in the order declared here and calls init() and cleanup() around
// every one of them, and around every row where a slot has a _data twin. Each test or row
// therefore starts from a freshly loaded main window and may leave focus, picks and open windows
// as they are.
class tst_Accessibility : public QObject
{
    Q_OBJECT
private:
    // Set by init() before each test or row, and good only until cleanup() unloads the forms.
    Mainform *form = nullptr;
    QWidget *control(const char *name) const { return child<QWidget>(*form, name); }
    void tabOntoStrip();

private slots:
    void initTestCase() { ignorePlatformLimits(); }
    void init();
    void cleanup();
    void formsLeftAtTheEnd();

    void namesRolesDescriptions_data();
    void namesRolesDescriptions();
    void dropDownNamedBeforeAndAfterPick();
    void dropDownTextIsItsPick();
    void titlesLabelledBySystem();
    void aboutIsDialog_data();
    void aboutIsDialog();
    void pressActionIsClick_data();
    void pressActionIsClick();
    void stripKeys_data();
    void stripKeys();
    void stripComesBackToLastPicture();
    void stripShowsFocusOnlyWithIt();
    void stripTakesNoFocusByClick();
    void stripHeldAndKeypadKeys_data();
    void stripHeldAndKeypadKeys();
    void statesAsShown();
};

// Focus moves between controls only in an active window, hence the wait before it is checked. The
// last line fixes the starting point the keyboard tests count on: focus in ListGames, one Tab
// before the strip. A failure here makes Qt Test skip the body of the test.
void tst_Accessibility::init()
{
    form = loadForm<Mainform>();
    QVERIFY(form);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTRY_COMPARE(QApplication::focusWidget(), control("ListGames"));
}

// Runs after a failed test too, so windows that a test leaves open don't reach the next one. The
// check catches a modal window that outlives the unloading and would block input to the next main
// window.
void tst_Accessibility::cleanup()
{
    unloadAllForms();
    QVERIFY(!QApplication::activeModalWidget());
}

// One Tab reaches the strip only from ListGames, where init() leaves the focus, so call this
// before anything else moves it.
void tst_Accessibility::tabOntoStrip()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), control("Picture1"));
}

// Roles are carried as int and the test casts the interface's role the same way. An empty
// description is a demand as well: the control must have none.
void tst_Accessibility::namesRolesDescriptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<QString>("description");
    QTest::newRow("Mainform") << u"Mainform"_s << int(QAccessible::Window) << u"Hintro! v1.1"_s << u""_s;
    QTest::newRow("Picture1") << u"Picture1"_s << int(QAccessible::ToolBar) << u"Toolbar"_s << u""_s;
    QTest::newRow("Exit") << u"Exit"_s << int(QAccessible::Button) << u"Exit"_s << u"Ask whether to exit"_s;
    QTest::newRow("Image3") << u"Image3"_s << int(QAccessible::Button) << u"Vocabulary"_s
                            << u"Open the vocabulary document"_s;
    QTest::newRow("Image2") << u"Image2"_s << int(QAccessible::Button) << u"About"_s
                            << u"Show the About window"_s;
    QTest::newRow("Combo1") << u"Combo1"_s << int(QAccessible::ComboBox) << u"Game system"_s << u""_s;
    QTest::newRow("ListGames") << u"ListGames"_s << int(QAccessible::List) << u"Titles"_s << u""_s;
    QTest::newRow("lblSystem") << u"lblSystem"_s << int(QAccessible::StaticText) << u"Sega Genesis"_s << u""_s;
    QTest::newRow("Command1") << u"Command1"_s << int(QAccessible::Button) << u"OK"_s
                              << u"Open the selected title's document"_s;
    QTest::newRow("About") << u"About"_s << int(QAccessible::Dialog) << u"About Hintro! v1.1"_s << u""_s;
    QTest::newRow("About Image1") << u"Image1"_s << int(QAccessible::Graphic) << u"Hintro! v1.1"_s << u""_s;
    // Both windows have a Command1. The word in front marks this row as the About window's, and
    // the test cuts it off again before looking the control up.
    QTest::newRow("About OK") << u"About Command1"_s << int(QAccessible::Button) << u"OK"_s << u""_s;
}

void tst_Accessibility::namesRolesDescriptions()
{
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QString, accessibleName);
    QFETCH(QString, description);
    QObject *object = nullptr;
    if (name == u"Mainform"_s) {
        object = form;
    } else if (name == u"About"_s || name == u"Image1"_s || name == u"About Command1"_s) {
        // Only these rows need the About window. It is shown modeless so that the test carries on
        // with it open; cleanup() unloads it.
        Form::show<About>(Modeless);
        About *about = Form::loaded<About>();
        // The last word is the control's name: "About Command1" gives "Command1", and "Image1",
        // which has no space, comes back whole.
        object = name == u"About"_s ? static_cast<QObject *>(about)
                                    : child<QWidget>(*about, qPrintable(name.section(u' ', -1)));
    } else {
        object = control(qPrintable(name));
    }
    QAccessibleInterface *iface = accessibleOf(object);
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), accessibleName);
    QCOMPARE(iface->text(QAccessible::Description), description);
    QVERIFY(!iface->state().invisible);
}

void tst_Accessibility::dropDownNamedBeforeAndAfterPick()
{
    auto *dropDown = child<QComboBox>(*form, "Combo1");
    // The same interface is read before and after the pick, so the new value must come from the
    // live control and not from a copy made when the interface was created.
    QAccessibleInterface *iface = accessibleOf(dropDown);
    QCOMPARE(iface->text(QAccessible::Name), u"Game system"_s);
    QCOMPARE(iface->text(QAccessible::Value), u""_s);
    pick(dropDown, u"DOS"_s);
    QCOMPARE(iface->text(QAccessible::Name), u"Game system"_s);
    QCOMPARE(iface->text(QAccessible::Value), u"DOS"_s);
    // Its entries are its one child, as the popup list they are shown in.
    QCOMPARE(iface->childCount(), 1);
    QAccessibleInterface *entries = iface->child(0);
    QVERIFY(entries);
    QCOMPARE(entries->object(), dropDown->view());
    QCOMPARE(entries->childCount(), 4);
}

// A screen reader reads a drop-down's value from the text of its box: the picked entry, all of it
// selected, and nothing while none is picked.
void tst_Accessibility::dropDownTextIsItsPick()
{
    auto *dropDown = child<QComboBox>(*form, "Combo1");
    QAccessibleTextInterface *text = accessibleOf(dropDown)->textInterface();
    QVERIFY(text);
    // Puts text, selection bounds and number of selections in one string, so that one comparison
    // checks them together and a failure prints all of them. The end is exclusive: "Sega CD" has 7
    // characters and gives "[0, 7) of 1". Bounds the interface doesn't set show as -1.
    const auto box = [text] {
        int start = -1, end = -1;
        text->selection(0, &start, &end);
        return u"%1 [%2, %3) of %4"_s.arg(text->text(0, text->characterCount()))
                   .arg(start).arg(end).arg(text->selectionCount());
    };
    QCOMPARE(text->characterCount(), 0);
    QCOMPARE(text->selectionCount(), 0);
    pick(dropDown, u"Sega CD"_s);
    QCOMPARE(box(), u"Sega CD [0, 7) of 1"_s);
    // An arrow key in the closed drop-down picks the next entry.
    dropDown->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), dropDown);
    QTest::keyClick(dropDown, Qt::Key_Down);
    // The label follows the system picked, so this shows that the key made a real pick and didn't
    // merely change the text in the box.
    QCOMPARE(child<QLabel>(*form, "lblSystem")->text(), u"Sega 32X"_s);
    QCOMPARE(box(), u"Sega 32X [0, 8) of 1"_s);
    // Part of the text is read with an exclusive end too: characters 5, 6 and 7 of "Sega 32X" are
    // "32X".
    QCOMPARE(text->text(5, 8), u"32X"_s);
}

void tst_Accessibility::titlesLabelledBySystem()
{
    QAccessibleInterface *titles = accessibleOf(control("ListGames"));
    const auto labels = titles->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->object(), control("lblSystem"));
    // The relation was fetched before this pick and is read again after it. A screen reader that
    // holds on to the label must find the new system's name in it.
    chooseMenuItem(*form, "mnuSelectDos");
    QCOMPARE(labels.first().first->text(QAccessible::Name), u"DOS"_s);
}

void tst_Accessibility::aboutIsDialog_data()
{
    QTest::addColumn<bool>("modal");
    QTest::newRow("start-up display, modeless") << false;
    QTest::newRow("from Image2, modal") << true;
}

// A modal window can hold the click that opens it in an event loop of its own, so code after the
// click can't look at the window while it is up. A timer does the looking from inside that loop
// and then unloads the window, which lets the click return. The modeless row takes the same path,
// with the timer firing while QTRY_VERIFY waits.
void tst_Accessibility::aboutIsDialog()
{
    QFETCH(bool, modal);
    // Starts as the opposite of what is expected, so the comparison at the end fails if the timer
    // never got to read the state.
    bool seen = false, wasModal = !modal;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, [&] {
        About *about = Form::loaded<About>();
        // A loaded window may not be on the screen yet; this tick then does nothing and the next
        // one looks again. The same test ends the work once the window has been unloaded.
        if (!about || !about->isVisible())
            return;
        QAccessibleInterface *iface = accessibleOf(about);
        seen = iface->role() == QAccessible::Dialog;
        wasModal = iface->state().modal;
        // Comes last, because the role and the modal state have to be read while the window is
        // still there.
        about->unload();
    });
    // Must come before the window is opened: in the modal row nothing below the click runs until
    // the window has gone.
    poll.start();
    if (modal)
        QTest::mouseClick(control("Image2"), Qt::LeftButton);
    else
        Form::show<About>(Modeless);
    QTRY_VERIFY(!Form::loaded<About>());
    QVERIFY(seen);
    QCOMPARE(wasModal, modal);
    QVERIFY(!accessibleOf(form)->state().modal);
}

// Each row expects either a started program or a modal window. The empty list beside it demands
// that the other kind doesn't happen.
void tst_Accessibility::pressActionIsClick_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<QStringList>("seen");
    QTest::newRow("Exit asks") << u"Exit"_s << QStringList{} << QStringList{ u"exit question"_s };
    QTest::newRow("Image3 opens the vocabulary")
        << u"Image3"_s << QStringList{ uR"(notepad.exe c:\hintro\vocab.txt)"_s } << QStringList{};
    QTest::newRow("Image2 shows About modally")
        << u"Image2"_s << QStringList{} << QStringList{ u"About, modal"_s };
}

void tst_Accessibility::pressActionIsClick()
{
    QFETCH(QString, image);
    QFETCH(QStringList, started);
    QFETCH(QStringList, seen);
    QWidget *picture = control(qPrintable(image));
    // The whole list is compared, so a picture that offered a second action besides press would
    // fail.
    QCOMPARE(actionsOf(picture), QStringList{ QAccessibleActionInterface::pressAction() });

    // Both must be in place before the action, or what it starts or shows at once would be missed.
    StartRecorder recorder;
    ModalWatcher watcher;
    accessibleOf(picture)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The effect may come after doAction() has returned, so the comparison is retried until it
    // holds.
    QTRY_COMPARE(watcher.seen, seen);
    QTRY_COMPARE(recorder.commandLines(), started);
    // An expected empty list matches at once, before a wrong effect has had time to show. The wait
    // gives a stray window or a second start that time, and then both lists are compared again.
    QTest::qWait(50);                             // and nothing more follows
    QCOMPARE(watcher.seen, seen);
    QCOMPARE(recorder.commandLines(), started);
    QVERIFY(!programEnded());

    // The About window's picture is no button: it offers nothing to press.
    Form::show<About>(Modeless);
    // Only press is ruled out; the picture may still offer other actions.
    QVERIFY(!actionsOf(child<QWidget>(*Form::loaded<About>(), "Image1"))
                 .contains(QAccessibleActionInterface::pressAction()));
}

// Every row starts on Exit, the first of the strip's pictures, followed by Image3 and Image2.
// Right, Right therefore ends on Image2, and "current" names the picture that must have the focus
// once all the keys are through. Rows without Space or Return expect both lists empty: moving
// along the strip presses nothing.
void tst_Accessibility::stripKeys_data()
{
    QTest::addColumn<QList<int>>("keys");            // pressed on the strip, after Tab onto it
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<QStringList>("seen");
    const QStringList vocabulary{ uR"(notepad.exe c:\hintro\vocab.txt)"_s };
    QTest::newRow("first time on Exit, Space asks")
        << QList<int>{ Qt::Key_Space } << u"Exit"_s << QStringList{} << QStringList{ u"exit question"_s };
    QTest::newRow("Return on Exit asks")
        << QList<int>{ Qt::Key_Return } << u"Exit"_s << QStringList{} << QStringList{ u"exit question"_s };
    QTest::newRow("Right, Space: vocabulary")
        << QList<int>{ Qt::Key_Right, Qt::Key_Space } << u"Image3"_s << vocabulary << QStringList{};
    QTest::newRow("Right, Return: vocabulary")
        << QList<int>{ Qt::Key_Right, Qt::Key_Return } << u"Image3"_s << vocabulary << QStringList{};
    QTest::newRow("Right, Right, Space: About, modal")
        << QList<int>{ Qt::Key_Right, Qt::Key_Right, Qt::Key_Space } << u"Image2"_s << QStringList{}
        << QStringList{ u"About, modal"_s };
    QTest::newRow("End, Return: About, modal")
        << QList<int>{ Qt::Key_End, Qt::Key_Return } << u"Image2"_s << QStringList{}
        << QStringList{ u"About, modal"_s };
    // Two presses reach the last picture and the third must leave it there: the strip doesn't wrap
    // round to Exit.
    QTest::newRow("Right past the end stays on Image2")
        << QList<int>{ Qt::Key_Right, Qt::Key_Right, Qt::Key_Right } << u"Image2"_s << QStringList{} << QStringList{};
    QTest::newRow("Left at the start stays on Exit")
        << QList<int>{ Qt::Key_Left } << u"Exit"_s << QStringList{} << QStringList{};
    QTest::newRow("End, Left: Image3") << QList<int>{ Qt::Key_End, Qt::Key_Left } << u"Image3"_s
                                       << QStringList{} << QStringList{};
    QTest::newRow("End, Home: Exit") << QList<int>{ Qt::Key_End, Qt::Key_Home } << u"Exit"_s
                                     << QStringList{} << QStringList{};
    QTest::newRow("Up and Down do nothing") << QList<int>{ Qt::Key_Down, Qt::Key_Up } << u"Exit"_s
                                            << QStringList{} << QStringList{};
}

void tst_Accessibility::stripKeys()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, current);
    QFETCH(QStringList, started);
    QFETCH(QStringList, seen);
    auto *strip = control("Picture1");
    tabOntoStrip();

    StartRecorder recorder;
    ModalWatcher watcher;
    for (int key : keys)
        QTest::keyClick(strip, Qt::Key(key));
    // Retried because a window may open, and be noted by the watcher, only after the key event has
    // returned.
    QTRY_COMPARE(watcher.seen, seen);
    QCOMPARE(recorder.commandLines(), started);
    QVERIFY(!programEnded());

    // The current picture is the toolbar's focused child, and the only picture with the focus state.
    // A window manager gives the window back its activation once a question or About has gone.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTRY_COMPARE(QApplication::focusWidget(), strip);
    QAccessibleInterface *focused = accessibleOf(strip)->focusChild();
    QVERIFY(focused);
    QCOMPARE(focused->object()->objectName(), current);
    for (const char *name : { "Exit", "Image3", "Image2" }) {
        const QAccessible::State state = accessibleOf(control(name))->state();
        QVERIFY2(state.focusable, name);
        // The state flags are bit-fields of an integer type; the cast gives QCOMPARE two values of
        // type bool.
        QCOMPARE(bool(state.focused), current == QLatin1String(name));
    }
    // The strip is one tab stop: Tab leaves it for OK.
    QTest::keyClick(strip, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control("Command1"));
}

// End and then Left stop on Image3, the middle picture. That tells a remembered place apart both
// from starting again at Exit and from entering at the far end, next to the control that Shift+Tab
// comes from.
void tst_Accessibility::stripComesBackToLastPicture()
{
    tabOntoStrip();
    QTest::keyClick(control("Picture1"), Qt::Key_End);
    QTest::keyClick(control("Picture1"), Qt::Key_Left);
    QTest::keyClick(control("Picture1"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control("Command1"));
    QTest::keyClick(control("Command1"), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), control("Picture1"));
    QCOMPARE(accessibleOf(control("Picture1"))->focusChild()->object(), control("Image3"));
    QVERIFY(!accessibleOf(control("Image2"))->state().focused);
}

void tst_Accessibility::stripShowsFocusOnlyWithIt()
{
    auto *strip = control("Picture1");
    // The baseline for every comparison below, so it has to be taken before Tab puts the focus on
    // the strip.
    const QImage unfocused = strip->grab().toImage();
    tabOntoStrip();
    QImage framed = strip->grab().toImage();
    QVERIFY2(framed != unfocused, "the strip shows no focus");
    // The frame lies on the current picture, Exit, and nowhere else.
    const QRect exitArea = control("Exit")->geometry();
    for (int y = 0; y < framed.height(); ++y)
        for (int x = 0; x < framed.width(); ++x)
            if (!exitArea.contains(x, y) && framed.pixel(x, y) != unfocused.pixel(x, y))
                QFAIL(qPrintable(u"focus shows at %1,%2, outside Exit"_s.arg(x).arg(y)));
    // The frame has to move and not spread: Exit's area must equal the baseline again, while
    // Image3's must now differ from it.
    QTest::keyClick(strip, Qt::Key_Right);
    framed = strip->grab().toImage();
    QCOMPARE(framed.copy(exitArea), unfocused.copy(exitArea));
    QVERIFY(framed.copy(control("Image3")->geometry()) != unfocused.copy(control("Image3")->geometry()));

    // Away from the strip, it looks as before.
    QTest::keyClick(strip, Qt::Key_Tab);
    QCOMPARE(strip->grab().toImage(), unfocused);
}

// The focus is checked after a click on bare strip and another on a picture, and must still be in
// the list. The single recorded start shows that the second click did its work and the first did
// nothing.
void tst_Accessibility::stripTakesNoFocusByClick()
{
    auto *strip = control("Picture1");
    StartRecorder recorder;
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(80, 28));     // between the book and the drop-down
    QTest::mouseClick(control("Image3"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), control("ListGames"));
    QCOMPARE(recorder.commandLines(), QStringList{ uR"(notepad.exe c:\hintro\vocab.txt)"_s });
}

void tst_Accessibility::stripHeldAndKeypadKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("repeats");                // auto-repeated presses while it is held
    // The keypad's key arrives as Key_Enter with this modifier, the main one as Key_Return without
    // it, so each needs rows of its own.
    const int keypad = int(Qt::KeypadModifier);
    QTest::newRow("Return")                    << int(Qt::Key_Return) << 0      << 0;
    QTest::newRow("Return held: presses once") << int(Qt::Key_Return) << 0      << 3;
    QTest::newRow("keypad Enter")              << int(Qt::Key_Enter)  << keypad << 0;
    QTest::newRow("keypad Enter held")         << int(Qt::Key_Enter)  << keypad << 3;
    QTest::newRow("Space held: presses once")  << int(Qt::Key_Space)  << 0      << 3;
}

// On the book, a key that presses opens one viewer, however long it is held.
void tst_Accessibility::stripHeldAndKeypadKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, repeats);
    auto *strip = control("Picture1");
    tabOntoStrip();
    // Moves from Exit to Image3, where each press leaves a command line that can be counted.
    QTest::keyClick(strip, Qt::Key_Right);
    StartRecorder recorder;
    // The events are built by hand because QTest::keyClick has no way to mark one as
    // auto-repeated. They are delivered before sendEvent() returns.
    const auto send = [&](QEvent::Type type, bool autoRepeat) {
        QKeyEvent event(type, key, Qt::KeyboardModifiers(modifiers), key == Qt::Key_Space ? u" "_s : u"\r"_s,
                        autoRepeat);
        QApplication::sendEvent(strip, &event);
    };
    send(QEvent::KeyPress, false);
    // A held key arrives as pairs of release and press, all flagged as auto-repeat. With 3 repeats
    // the strip gets 8 events: the first press, six flagged ones and the real release. One start
    // is expected from them, whether the key acts on the press or on the release.
    for (int i = 0; i < repeats; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    send(QEvent::KeyRelease, false);
    QCOMPARE(recorder.commandLines(), QStringList{ uR"(notepad.exe c:\hintro\vocab.txt)"_s });
}

// What a screen reader is told of the controls' states matches what is on the screen.
void tst_Accessibility::statesAsShown()
{
    // The list has the focus: no picture of the strip says it has.
    QVERIFY(accessibleOf(control("ListGames"))->state().focused);
    // Passing the name as the message makes a failure say which picture it was.
    for (const char *name : { "Exit", "Image3", "Image2" })
        QVERIFY2(!accessibleOf(control(name))->state().focused, name);

    // The drop-down is collapsed until it is opened.
    auto *dropDown = child<QComboBox>(*form, "Combo1");
    // One interface serves the whole sequence; each state() call below asks for the state anew.
    // Expanded and collapsed are separate flags, so both are checked each time.
    QAccessibleInterface *box = accessibleOf(dropDown);
    QVERIFY(!box->state().expanded);
    QVERIFY(box->state().collapsed);
    dropDown->showPopup();
    QTRY_VERIFY(dropDown->view()->isVisible());
    QVERIFY(box->state().expanded);
    QVERIFY(!box->state().collapsed);
    dropDown->hidePopup();
    QTRY_VERIFY(!box->state().expanded);

    // The system label is the list's label, read from either side.
    const auto labelled = accessibleOf(control("lblSystem"))->relations(QAccessible::Labelled);
    QCOMPARE(labelled.size(), 1);
    QCOMPARE(labelled.first().first->object(), control("ListGames"));

    // The strip's pictures are push buttons and nothing else; About's picture is an image.
    for (const char *name : { "Exit", "Image3", "Image2" })
        QVERIFY2(!accessibleOf(control(name))->imageInterface(), name);
    Form::show<About>(Modeless);
    QVERIFY(accessibleOf(child<QWidget>(*Form::loaded<About>(), "Image1"))->imageInterface());
}

// The application ends with the main window still loaded and its list read by a screen reader:
// Qt deletes its accessible interfaces then, in no set order, and the program ends cleanly.
void tst_Accessibility::formsLeftAtTheEnd()
{
    // The end of an application can't be tried inside the running test, which needs its own, so it
    // happens in a child process. The offscreen platform lets that child run without a display.
    ChildSetup child;
    child.env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // The order of deletion can differ from one process to the next, so a single clean run would
    // prove little.
    for (int run = 0; run < 5; ++run) {
        const ChildRun ended = runScenario(u"forms-left-at-the-end"_s, child.env);
        // A crash during the shutdown comes after the child has printed its line, so only the exit
        // status reveals it. The output comparison below shows in turn that the child really
        // reached the list.
        QVERIFY2(ended.status == 0, qPrintable(u"run %1 ended with status %2: %3"_s.arg(run).arg(ended.status).arg(ended.errors)));
        QCOMPARE(ended.output, QStringList{ u"List"_s });
    }
}

namespace {
// Runs in the child process. The form is deliberately not unloaded: the return destroys the
// QApplication while the form and its interfaces still exist, and that is the moment under test.
int formsLeftAtTheEnd(int argc, char **argv)
{
    QApplication app(argc, argv);
    Mainform *form = loadForm<Mainform>();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(child<QWidget>(*form, "ListGames"));
    // Asks for the interface of each row's object as well, as a screen reader going through the
    // list would, so that these are present at shutdown along with the list's own.
    for (int row = 0; row < list->childCount(); ++row)
        QAccessible::queryAccessibleInterface(list->child(row)->object());
    std::printf("%s\n", list->role() == QAccessible::List ? "List" : "not a list");
    return 0;
}
} // namespace

// Written out in place of QTEST_MAIN because the same program also serves as the child process for
// the scenarios.
int main(int argc, char **argv)
{
    // The name must match the one formsLeftAtTheEnd() passes to runScenario().
    constexpr Scenario scenarios[] = { { "forms-left-at-the-end", formsLeftAtTheEnd } };
    // Has to be decided before the QApplication below is created: a scenario makes its own, and a
    // process can have only one at a time.
    if (isScenario(argc, argv))
        return runScenarioOf(scenarios, argc, argv);
    QApplication app(argc, argv);
    tst_Accessibility test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_accessibility.moc"
