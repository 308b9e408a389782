// Test helpers: find controls by name and act on them as a user would, through the real widgets.
//
//   child<T>(form, "name"), loadForm<F>(), unloadAllForms()    controls by objectName, forms
//   chooseMenuItem(), pick(), clickEntry(), doubleClickEntry()   what a user does with the mouse
//   ModalWatcher watcher                                         the one way to answer a modal
//                                                                window: every one, or with
//                                                                MessageBoxAnswer answer(key) the
//                                                                next message box with that key
//   StartEnvironment starts(setup)                              startProgram() with a ChildSetup's
//                                                                PATH and drive folder
//   controlPoint<F>("Image3")                                    a click point from the layout
//   isScenario(argc, argv), runScenarioOf(kScenarios, ...),       a test program's main: a child
//   runTests(argc, argv, unit, onX)                              scenario from its table, the
//                                                                unit or the x11 part
// What runs outside the test's process (the program, an X server, the shim viewer) is in outside.h;
// the catalogue and document table the windows must show, in tables.h.
#pragma once

#include "outside.h"
#include "tables.h"

#include "form.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMessageBox>
#include <QMenuBar>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>
#include <span>

class QAction;
class QMessageBox;

// The control called `name` in `form`; the test stops with the name when there is none.
QObject *findNamed(const QObject &form, const char *name);
template <class T> T *child(const QObject &form, const char *name)
{
    T *found = qobject_cast<T *>(findNamed(form, name));
    if (!found)
        qFatal("control %s is not a %s", name, T::staticMetaObject.className());
    return found;
}

// Loads (if needed) and shows the form of type F modeless, and waits until it is exposed.
template <class F> F *loadForm()
{
    Form::show<F>(Modeless);
    F *form = Form::loaded<F>();
    if (form && !QTest::qWaitForWindowExposed(form))
        qFatal("form %s was never exposed", form->metaObject()->className());
    return form;
}

// Where a user clicks on the control called `name` of the form F, as the form's layout table
// places it: the form is loaded for it on this process's platform and unloaded again.
ControlPoint controlPoint(const QWidget &form, const char *name);
template <class F> ControlPoint controlPoint(const char *name)
{
    F *form = loadForm<F>();
    const ControlPoint point = controlPoint(*form, name);
    form->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return point;
}

// A test program's main. `PROGRAM --scenario NAME ...` asks for a child scenario (runScenario()
// in outside.h starts one): isScenario() tells, and runScenarioOf() runs the one of that name
// from the program's table, given the scenario's own argument count (1: only the program's
// name) and argv; a name the table does not hold ends with status 2 and a line saying so.
// runTests() runs the test class onX when the first argument is --x11 (the ctest test NAME-x11,
// which starts an X server), else unit.
struct Scenario {
    const char *name;
    int (*run)(int argc, char **argv);
};
bool isScenario(int argc, char **argv);
int runScenarioOf(std::span<const Scenario> scenarios, int argc, char **argv);
int runTests(int argc, char **argv, QObject &unit, QObject &onX);

// Call from initTestCase(): drops the offscreen platform's notices that it cannot raise
// windows or grab the keyboard; every other message reaches the test log as before.
void ignorePlatformLimits();

// Hands program start the drive folder and environment as the program's own start would,
// worked out from this process's environment as it is now. Call again after changing it.
void takeStartEnvironment();

// While it lives, programs started in this process find their viewers and documents as the
// program would, started with `setup`'s PATH and drive folder; the environment before comes
// back when it goes.
class StartEnvironment
{
public:
    explicit StartEnvironment(const ChildSetup &setup);
    ~StartEnvironment();
    StartEnvironment(const StartEnvironment &) = delete;
    StartEnvironment &operator=(const StartEnvironment &) = delete;
private:
    QByteArray m_path, m_drive;
    bool m_hadDrive;
};

// Unloads every form and lets their deletion happen: no window stays behind a test.
void unloadAllForms();

// Mouse clicks on a menu-bar entry and, for a drop-down menu, on its item.
void chooseMenuItem(QWidget &form, const char *itemName);
// Opens the drop-down with the mouse and clicks the entry with this text.
void pick(QComboBox *dropDown, const QString &text);
// Scrolls the entry into view and clicks or double-clicks it.
void clickEntry(QListWidget *list, const QString &text);
void doubleClickEntry(QListWidget *list, const QString &text);
// A click delivered to the widget's window as the window system delivers it, so that a
// modal window elsewhere blocks it (a click sent to the widget itself would bypass that).
void clickThroughWindow(QWidget *widget, QPoint at);

// The part of the widget, as drawn, that differs from its background (its top left pixel).
QRect inkOf(QWidget *widget);

// A point of the list's empty area, below its last entry.
QPoint emptyAreaOf(QListWidget *list);
QStringList entriesOf(const QListWidget *list);
QStringList entriesOf(const QComboBox *dropDown);
QString selectedTextOf(const QListWidget *list);

// What a message box showed as it was answered.
struct BoxSeen {
    QString title, text, defaultButton;
    QStringList buttons;                         // left to right
    bool hasIcon = false;
    QStringList iconButtons;                     // the buttons that show an icon
};

// Answers modal windows as a user would, once each is up and the active modal window, and
// notes what each showed. By default every one, however many come, so that a test never waits
// on any of them: the exit question is answered with a click on No, another box with Return
// (its OK), About with OK. Given a key, it answers only the next message box, with that key, no sooner than
// afterMs from now, and leaves About alone.
class ModalWatcher
{
public:
    ModalWatcher();
    explicit ModalWatcher(int key, int afterMs = 0);
    ~ModalWatcher();
    ModalWatcher(const ModalWatcher &) = delete;
    ModalWatcher &operator=(const ModalWatcher &) = delete;
    QStringList seen;                            // "exit question", "message: TEXT", "About, modal", "About"
    QList<BoxSeen> boxes;                        // every message box answered, as it showed
    std::function<void(const BoxSeen &)> onAnswer;   // called with each box as it is answered
    std::function<void(QMessageBox &)> beforeAnswer; // called with each box while it is up, before the answer
private:
    void look();
    int m_key = 0;                               // 0: every modal window, each its own way
    int m_afterMs = 0;
    QElapsedTimer m_clock;
    QObject *m_poller;
    QPointer<QObject> m_answered;                // the window last answered, until it has gone
};

// The next message box answered with the key the user presses (Qt::Key_Return, Key_N...), no
// sooner than afterMs from now: a ModalWatcher for one box, which keeps what it showed.
class MessageBoxAnswer : public BoxSeen
{
public:
    explicit MessageBoxAnswer(int key, int afterMs = 0);
    bool answered() const { return !m_watcher.boxes.isEmpty(); }
private:
    ModalWatcher m_watcher;
};

// While it lives, the application's style follows another desktop's conventions: dialog
// buttons with icons, and No before Yes. The style before comes back when it goes.
class OtherDesktopStyle
{
public:
    OtherDesktopStyle();
    ~OtherDesktopStyle();
    OtherDesktopStyle(const OtherDesktopStyle &) = delete;
    OtherDesktopStyle &operator=(const OtherDesktopStyle &) = delete;
private:
    QString m_before;
};
