// The program's start and end: the application object made, the event loop run, every form closed.
#include "application.h"

#include "accessible.h"
#include "internal/lifetime.h"
#include "outsidetext.h"
#include "streams.h"
#include "pictures.h"

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QSemaphore>
#include <QSocketNotifier>
#include <QThreadPool>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <unistd.h>

namespace {
// The toolkit aborts when no platform plugin starts. When that is because the X display cannot
// be opened, the program says so in one line; otherwise it passes on the toolkit's own reason
// (which plugin, which ones there are). Either way it ends with status 1, and no core.
// Messages while the application object is being made are held back: after a good start
// they are passed on as they came.
struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};
QtMessageHandler g_previousHandler = nullptr;
QString g_unnamedDisplay;
QByteArray g_display;                     // as named, byte for byte
QList<HeldMessage> g_heldMessages;

// The toolkit's messages may quote an argument or a variable, such as the platform or style
// asked for, and a newline in it would end the line there: each message is shown as outside
// text whole, so that one message is one line (its own line breaks as \n). A line break that
// ends it is left out: the message ends its line anyway.
QString shownAsText(QString message)
{
    while (message.endsWith(QLatin1Char('\n')))
        message.chop(1);
    return outsideText(message);
}

void passOnHeldMessages()
{
    for (const HeldMessage &m : std::as_const(g_heldMessages)) {
        const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(),
                                         m.category.constData());
        g_previousHandler(m.type, context, shownAsText(m.text));
    }
    g_heldMessages.clear();
}

// The X11 plugin's warning, followed by the display it tried ("" for an unset DISPLAY).
const QLatin1String kNoConnection("could not connect to display");

void holdStartMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        g_heldMessages.append({ type, context.file, context.function, context.category,
                                context.line, message });
        return;
    }
    if (!message.contains(QLatin1String("platform plugin"))) {
        g_previousHandler(type, context, shownAsText(message));
        return;
    }
    for (const HeldMessage &m : std::as_const(g_heldMessages)) {
        if (m.category == "qt.qpa.xcb" && m.text.startsWith(kNoConnection)) {
            const QString tried = m.text.mid(kNoConnection.size()).trimmed();
            if (!g_display.isEmpty())
                complain(QStringLiteral("cannot open display %1"), { g_display });
            else if (!tried.isEmpty())
                complain(QStringLiteral("cannot open display %1"), { tried });
            else if (!g_unnamedDisplay.isEmpty())
                complain(QStringLiteral("cannot open display (%1)").arg(g_unnamedDisplay));
            else
                complain(QStringLiteral("cannot open display"));
            std::_Exit(1);
        }
    }
    passOnHeldMessages();
    g_previousHandler(QtCriticalMsg, context, shownAsText(message));
    std::_Exit(1);
}
// Once the program runs, the X11 plugin's own end of a lost connection (a warning, then exit)
// is told in one line of the program's, with the same status.
const QLatin1String kConnectionBroke("The X11 connection broke");

// Whether the X11 connection has failed. libxcb is in the process whenever the X11 plugin is, so
// it is asked by name: building needs no xcb headers.
bool displayConnectionBroken()
{
    using HasError = int (*)(xcb_connection_t *);
    static const auto hasError = reinterpret_cast<HasError>(::dlsym(RTLD_DEFAULT, "xcb_connection_has_error"));
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return hasError && x11 && x11->connection() && hasError(x11->connection()) != 0;
}

void watchForLostDisplay(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // What the X11 plugin says of a request that failed with the connection (a shared-memory
    // segment, say) comes before its own end: the end is told at once, in the one line.
    const bool fromX11 = context.category && std::strcmp(context.category, "qt.qpa.xcb") == 0;
    if (message.startsWith(kConnectionBroke) || (fromX11 && displayConnectionBroken())) {
        if (g_display.isEmpty())
            complain(QStringLiteral("lost the connection to the display"));
        else
            complain(QStringLiteral("lost the connection to the display %1"), { g_display });
        std::fflush(stderr);
        std::_Exit(1);
    }
    g_previousHandler(type, context, shownAsText(message));
}

// Qt 6.4 paints a long run of spans in parts on its global thread pool and waits for every part.
// A part whose thread cannot be made (QThread::start fails, at the process limit) never runs,
// and the painting waits for ever, even once there is room again. So the pool's threads are
// made once the first windows have been asked for, before the first painting, where the limit
// check has left room for them, and kept: painting queues its parts on them and never needs a
// new thread. Each waits for the others to have been made, so that each is a thread of its own;
// the start goes on without waiting for them to run.
void keepPaintingThreads()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const auto made = std::make_shared<QSemaphore>();
    for (int i = 0; i < Application::kPaintingThreads; ++i)
        pool->start([made] { made->acquire(); });
    made->release(Application::kPaintingThreads);
}
} // namespace

Application::Application(int &argc, char **argv, const StartOptions &options)
{
    g_unnamedDisplay = options.unnamedDisplay;
    g_display = options.display;
    // The windows' look is fixed by their design: named fonts, fixed sizes, pictures drawn for
    // the light face colour. A desktop's theme adds nothing they need and can cost more than the
    // rest of the start: on a GNOME-like desktop Qt would load the GTK 3 theme, GTK with it, and
    // its fonts and settings. Without the desktop's settings Qt takes its built-in theme.
    if (options.ownTheme)
        QGuiApplication::setDesktopSettingsAware(false);
    installAccessibility();                   // before the first window is read
    g_previousHandler = qInstallMessageHandler(holdStartMessages);
    m_app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(watchForLostDisplay);
    passOnHeldMessages();
    QThreadPool::globalInstance()->setExpiryTimeout(-1);   // the painting threads (keepPaintingThreads())
    QThreadPool::globalInstance()->setMaxThreadCount(kPaintingThreads);
    QApplication::setQuitOnLastWindowClosed(false);   // the program ends with its last form
    QApplication::setApplicationName(options.name);
    QApplication::setApplicationVersion(options.version);
    QApplication::setDesktopFileName(options.desktopFileName);
    if (options.icon)
        QApplication::setWindowIcon(pictureIcon(*options.icon));
    // A close request from outside closes every form with no question asked, as from its frame;
    // the program ends with its last form.
    if (options.closeRequests >= 0) {
        const int fd = options.closeRequests;
        m_closeRequests = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(m_closeRequests.get(), &QSocketNotifier::activated, [fd] {
            char bytes[16];
            while (::read(fd, bytes, sizeof bytes) > 0) {
            }
            Form::unloadAll();
        });
    }
}

Application::~Application()
{
    qInstallMessageHandler(g_previousHandler);
}

QString Application::platform() const
{
    return QGuiApplication::platformName();
}

int Application::runUntilEnded()
{
    if (Form::loadedForms().isEmpty())
        return 0;
    keepPaintingThreads();
    const int status = lifetime::runEventLoop();
    // Qt 6.4's Wayland plugin can hang in its own teardown, waiting for its event thread, which
    // waits in turn for the compositor: the windows are gone but the process would live on. The
    // program keeps nothing that must be written at its end, so on Wayland it ends here.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

void endProgram()
{
    lifetime::end();                          // before the unloads: no handler runs after this
    Form::unloadAll();
    // A message box open meanwhile closes too; its call returns 0.
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
}

bool programEnded()
{
    return lifetime::ended();
}
