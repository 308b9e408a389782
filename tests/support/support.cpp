// Test helpers that act through the real widgets.
#include "support.h"

#include "about.h"
#include "commandline.h"
#include "drivefolder.h"
#include "process.h"
#include "start.h"
#include "startprogram.h"

#include <QAction>
#include <cstring>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>
#include <QAbstractItemView>
#include <QFontInfo>
#include <algorithm>
#include <cstdio>

// Drives widgets with synthetic mouse and key events at the places a user would hit, and reads
// back what they show. Lookups that return a value end the program through qFatal when nothing
// fits, while chooseMenuItem and pick record a test failure and return. A modal box blocks the
// code that opened it, so ModalWatcher answers from a timer that fires inside the box's own event
// loop. The message handler, environment and application style are process-wide; StartEnvironment
// and OtherDesktopStyle put back what they changed when they are destroyed.
QObject *findNamed(const QObject &form, const char *name)
{
    // findChild searches descendants only, so the form itself is compared first.
    if (form.objectName() == QLatin1String(name))
        return const_cast<QObject *>(&form);
    QObject *found = form.findChild<QObject *>(QLatin1String(name));
    if (!found)
        qFatal("no control named %s in %s", name, qPrintable(form.objectName()));
    return found;
}

namespace {
// The offscreen platform cannot raise a window or grab the keyboard, and says so each time.
QtMessageHandler g_testHandler = nullptr;
// Drops a warning only when its whole text matches; the rest goes to the handler that
// ignorePlatformLimits() saved, which must be set by then.
void dropPlatformLimits(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg
        && (message == QLatin1String("This plugin does not support raise()")
            || message == QLatin1String("This plugin does not support grabbing the keyboard")
            || message == QLatin1String("This plugin does not support propagateSizeHints()")))
        return;
    g_testHandler(type, context, message);
}
}

// Reads the process environment afresh and rebuilds the host system from it, so it has to run
// again after each change to the variables. The platform name is known only once the application
// object exists.
void takeStartEnvironment()
{
    const QList<QByteArray> environment = process::takeStartState();
    // A writable array, since argv holds non-const pointers; the count of 1 means a command line
    // without arguments.
    char name[] = "hintro";
    char *arguments[] = { name, nullptr };
    const CommandLine line = readCommandLine(1, arguments, environment);
    setHostSystem(composeStart({ environment, startFolder() }, line).hostSystem(QGuiApplication::platformName()));
}

// The old values are saved in the initialisers, before the body overwrites them. qgetenv gives an
// empty value both for an unset and for an empty variable, hence the separate flag.
StartEnvironment::StartEnvironment(const ChildSetup &setup)
    : m_path(qgetenv("PATH")), m_drive(qgetenv("HINTRO_DRIVE_C")), m_hadDrive(qEnvironmentVariableIsSet("HINTRO_DRIVE_C"))
{
    qputenv("PATH", setup.env.value(QStringLiteral("PATH")).toLocal8Bit());
    qputenv("HINTRO_DRIVE_C", setup.driveFolder().toLocal8Bit());
    takeStartEnvironment();
}

StartEnvironment::~StartEnvironment()
{
    qputenv("PATH", m_path);
    if (m_hadDrive)
        qputenv("HINTRO_DRIVE_C", m_drive);
    else
        qunsetenv("HINTRO_DRIVE_C");
    // The host system still reflects the test's folders until it is rebuilt from the restored
    // variables.
    takeStartEnvironment();
}

void ignorePlatformLimits()
{
    const QtMessageHandler previous = qInstallMessageHandler(dropPlatformLimits);
    // On a second call the previous handler is the filter itself; saving it would make the filter
    // call itself without end.
    if (previous != dropPlatformLimits)
        g_testHandler = previous;
}

void unloadAllForms()
{
    Form::unloadAll();
    // processEvents() does not reliably run deferred deletions, so they are sent explicitly. The
    // second round catches objects released by the events handled in between.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void chooseMenuItem(QWidget &form, const char *itemName)
{
    auto *item = child<QAction>(form, itemName);
    QMenuBar *bar = form.findChild<QMenuBar *>();
    QVERIFY(bar);
    // An item whose parent is a menu is reached by opening that menu from the bar; any other item
    // is taken to sit on the bar itself and needs one click.
    QMenu *menu = qobject_cast<QMenu *>(item->parent());
    QAction *onBar = menu ? menu->menuAction() : item;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(onBar).center());
    if (!menu)
        return;
    // The popup is a window of its own and has to be on screen before it can take the second
    // click.
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QTRY_VERIFY(!menu->isVisible());
}

void pick(QComboBox *dropDown, const QString &text)
{
    QTest::mouseClick(dropDown, Qt::LeftButton);
    QAbstractItemView *view = dropDown->view();
    QTRY_VERIFY(view->isVisible());
    const int row = dropDown->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QVERIFY2(row >= 0, qPrintable(QStringLiteral("no entry \"%1\"").arg(text)));
    const QModelIndex index = dropDown->model()->index(row, 0);
    // Scrolling comes first, because the rectangle below depends on the scroll position.
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    // The popup ignores a release that follows its opening too closely, unless the mouse
    // has travelled first, as a user's hand does.
    const QRect area = view->viewport()->rect();
    // Starts from the half of the list away from the entry so the mouse really travels. In a
    // viewport 100 high the centre is y 49, so an entry at y 10 is approached from the bottom.
    QTest::mouseMove(view->viewport(), at.y() < area.center().y() ? area.bottomLeft() : area.topLeft());
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTRY_VERIFY(!view->isVisible());
}

namespace {
// Gives the centre of the first exact match in viewport coordinates, which is why callers click on
// the viewport. The entry is scrolled into view before it is measured.
QPoint entryPoint(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found.isEmpty())
        qFatal("no entry \"%s\" in %s", qPrintable(text), qPrintable(list->objectName()));
    list->scrollToItem(found.first());
    return list->visualItemRect(found.first()).center();
}
}

void clickEntry(QListWidget *list, const QString &text)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entryPoint(list, text));
}

void doubleClickEntry(QListWidget *list, const QString &text)
{
    // A double-click is a click, then the second press that Qt turns into a double-click.
    const QPoint at = entryPoint(list, text);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Sends the click to the native window, so Qt finds the receiving widget as it does for a real
// mouse. The window handle exists only once the window has been created.
void clickThroughWindow(QWidget *widget, QPoint at)
{
    QWidget *window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, at));
}

QPoint emptyAreaOf(QListWidget *list)
{
    const QRect last = list->visualItemRect(list->item(list->count() - 1));
    // Five pixels below the last entry: one whose bottom is at y 59 gives y 64. An empty list uses
    // y 5. A point outside the viewport or on an entry is refused below.
    const QPoint at(list->viewport()->width() / 2, list->count() ? last.bottom() + 5 : 5);
    if (at.y() >= list->viewport()->height() || list->itemAt(at))
        qFatal("list %s has no empty area to click", qPrintable(list->objectName()));
    return at;
}

// Takes the top left pixel as background, so that corner must be free of ink. Differing pixels at
// (2,3) and (5,4) give a rectangle at (2,3), 4 wide and 2 high; a blank widget gives a null one.
// The units are image pixels.
QRect inkOf(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    const QRgb background = image.pixel(0, 0);
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

QStringList entriesOf(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

QStringList entriesOf(const QComboBox *dropDown)
{
    QStringList texts;
    for (int row = 0; row < dropDown->count(); ++row)
        texts.append(dropDown->itemText(row));
    return texts;
}

QString selectedTextOf(const QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

namespace {
BoxSeen seenOf(QMessageBox *box)
{
    BoxSeen seen;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.hasIcon = box->icon() != QMessageBox::NoIcon || !box->iconPixmap().isNull();
    QList<QPushButton *> shown = box->findChildren<QPushButton *>();
    // Sorting by screen position gives the buttons as the user sees them from left to right,
    // whatever order they were created in.
    std::ranges::sort(shown, {}, [](QPushButton *b) { return b->mapToGlobal(QPoint()).x(); });
    for (QPushButton *b : shown) {
        // Hidden buttons are left out, so the box must already be shown when it is recorded.
        if (!b->isVisible())
            continue;
        seen.buttons.append(b->text().remove(QLatin1Char('&')));
        if (!b->icon().isNull())
            seen.iconButtons.append(seen.buttons.last());
    }
    if (box->defaultButton())
        seen.defaultButton = box->defaultButton()->text().remove(QLatin1Char('&'));
    return seen;
}
}

ModalWatcher::ModalWatcher() : ModalWatcher(0, 0) {}

// A key of 0 keeps the watcher answering until it is destroyed; any other key answers a single
// box. The delay counts from construction, not from the box's appearance.
ModalWatcher::ModalWatcher(int key, int afterMs)
    : m_key(key), m_afterMs(afterMs), m_poller(new QTimer)
{
    m_clock.start();
    auto *timer = static_cast<QTimer *>(m_poller);
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [this] { look(); });
    timer->start();
}

ModalWatcher::~ModalWatcher()
{
    // Deleting the timer also ends its connection, so look() cannot run on a destroyed watcher.
    delete m_poller;
}

void ModalWatcher::look()
{
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        // An answered box can stay the active one for further ticks, so it is remembered and
        // passed over.
        if (!box->isVisible() || box == m_answered || m_clock.elapsed() < m_afterMs)
            return;
        // Marked before the callbacks and the answer, so a tick that comes during them does not
        // answer the same box twice.
        m_answered = box;
        boxes.append(seenOf(box));
        const bool question = box->windowTitle() == kExitCaption;
        seen << (question ? QStringLiteral("exit question") : QStringLiteral("message: ") + box->text());
        // Stopped before the key is sent, so a box that opens in response is left alone.
        if (m_key)
            static_cast<QTimer *>(m_poller)->stop();
        if (onAnswer)
            onAnswer(boxes.last());
        if (beforeAnswer)
            beforeAnswer(*box);
        // A given key goes to whatever box appears, even the exit question. Without one, messages
        // get Return and the exit question gets No.
        if (m_key || !question) {
            QTest::keyClick(box, static_cast<Qt::Key>(m_key ? m_key : Qt::Key_Return));
            return;
        }
        // A click on No: its key N is a shortcut, which waits until the box is the active window.
        for (QPushButton *button : box->findChildren<QPushButton *>())
            if (button->isVisible() && button->text().remove(QLatin1Char('&')) == QLatin1String("No"))
                QTest::mouseClick(button, Qt::LeftButton);
    } else if (About *about = Form::loaded<About>(); !m_key && about && about->isVisible()) {
        seen << (about->isShownModal() ? QStringLiteral("About, modal") : QStringLiteral("About"));
        QTest::mouseClick(child<QPushButton>(*about, "Command1"), Qt::LeftButton);
    }
}

MessageBoxAnswer::MessageBoxAnswer(int key, int afterMs) : m_watcher(key, afterMs)
{
    // Copies the record into this object's own BoxSeen base, so a test reads the fields directly;
    // they keep their defaults until a box is seen. The callback holds this, so the object must
    // stay where it is.
    m_watcher.onAnswer = [this](const BoxSeen &box) { static_cast<BoxSeen &>(*this) = box; };
}

namespace {
// Changes two dialog hints, the button order and icons on buttons, and leaves the others to the
// base style.
class DialogConventionsStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::GnomeLayout;
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return true;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
}

// Keeps the style's name rather than a pointer, because setStyle() deletes the application's
// previous style. The destructor creates a new one by that name.
OtherDesktopStyle::OtherDesktopStyle() : m_before(QApplication::style()->name())
{
    QApplication::setStyle(new DialogConventionsStyle(m_before));
}

OtherDesktopStyle::~OtherDesktopStyle()
{
    QApplication::setStyle(QStyleFactory::create(m_before));
}

// Gives the control's centre in the client's coordinates, with the client's height. A control at
// (10,20), 41 wide and 21 high, gives (30,30). It must lie inside the client for mapTo() to work.
ControlPoint controlPoint(const QWidget &form, const char *name)
{
    const auto *control = qobject_cast<const QWidget *>(findNamed(form, name));
    const auto *client = qobject_cast<const QWidget *>(findNamed(form, "client"));
    if (!control || !client)
        qFatal("no control %s in a client area", name);
    return { control->mapTo(client, control->rect().center()), client->height() };
}

bool isScenario(int argc, char **argv)
{
    return argc >= 3 && std::strcmp(argv[1], "--scenario") == 0;
}

int runScenarioOf(std::span<const Scenario> scenarios, int argc, char **argv)
{
    const char *name = isScenario(argc, argv) ? argv[2] : "";
    for (const Scenario &scenario : scenarios)
        if (std::strcmp(name, scenario.name) == 0)
            return scenario.run(1, argv);   // --scenario NAME are the test's, not the program's
    std::fprintf(stderr, "no scenario \"%s\"\n", name);
    // An unknown name is reported with status 2 instead of passing silently.
    return 2;
}

int runTests(int argc, char **argv, QObject &unit, QObject &onX)
{
    if (argc >= 2 && std::strcmp(argv[1], "--x11") == 0) {
        // Moves the program name over the flag so that Qt Test sees an ordinary list: t --x11 -v2
        // becomes t -v2 with a count of 2. The flag counts only as the first argument.
        argv[1] = argv[0];
        return QTest::qExec(&onX, argc - 1, argv + 1);
    }
    return QTest::qExec(&unit, argc, argv);
}
