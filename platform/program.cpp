// The program's start: platform choice, the application object, the event loop and what ends it.
#include "program.h"

#include "pictures.h"
#include "services.h"
#include "theme.h"

#include <QByteArray>
#include <QList>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
bool platformChosen(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
            return true;
    return false;
}

// The toolkit aborts when it cannot open the display; say so in one line instead. Its
// messages while the application object is being made are held back: when the display
// cannot be opened they only repeat the one line, otherwise they are passed on after.
struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};
QtMessageHandler g_previousHandler = nullptr;
QList<HeldMessage> g_heldMessages;

void reportMissingDisplay(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        const QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty())
            std::fprintf(stderr, "hintro: cannot open display (DISPLAY is not set)\n");
        else
            std::fprintf(stderr, "hintro: cannot open display %s\n", display.constData());
        std::_Exit(1);
    }
    if (type == QtFatalMsg) {
        g_previousHandler(type, context, message);
        return;
    }
    g_heldMessages.append({ type, context.file, context.function, context.category,
                            context.line, message });
}

void passOnHeldMessages()
{
    for (const HeldMessage &m : std::as_const(g_heldMessages)) {
        const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(),
                                         m.category.constData());
        g_previousHandler(m.type, context, m.text);
    }
    g_heldMessages.clear();
}

// A signal only writes its number into this pipe; the event loop reads it.
int g_signalPipe[2] = { -1, -1 };
constexpr int kCloseSignals[] = { SIGTERM, SIGINT, SIGHUP };

void noteSignal(int signal)
{
    const int savedErrno = errno;
    const char number = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &number, 1);
    errno = savedErrno;
}
}

Program::Program(int &argc, char **argv)
{
    // A window placed at its own position needs X11; under Wayland, XWayland provides it.
    if (qEnvironmentVariableIsSet("DISPLAY") && !platformChosen(argc, argv))
        qputenv("QT_QPA_PLATFORM", "xcb");
    useOwnThemeUnlessChosen(argc, argv);
    g_previousHandler = qInstallMessageHandler(reportMissingDisplay);
    m_app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(g_previousHandler);
    passOnHeldMessages();
    QApplication::setQuitOnLastWindowClosed(false);   // the program ends with its last form
    QApplication::setApplicationName(QStringLiteral("hintro"));
    QApplication::setDesktopFileName(QStringLiteral("hintro"));
    watchSignals();
}

Program::~Program()
{
    if (m_signals) {
        for (int signal : kCloseSignals)
            std::signal(signal, SIG_DFL);
        m_signals.reset();
        ::close(g_signalPipe[0]);
        ::close(g_signalPipe[1]);
        g_signalPipe[0] = g_signalPipe[1] = -1;
    }
}

// Being told to stop by the system is a close request on every form: each unloads with no
// question asked, as from its frame, and the program ends with its last form. Started
// viewers are not ours and run on.
void Program::watchSignals()
{
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("hintro: cannot watch for signals");
        return;
    }
    m_signals = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(m_signals.get(), &QSocketNotifier::activated, [this] { closeEveryForm(); });
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kCloseSignals)
        sigaction(signal, &action, nullptr);
}

void Program::closeEveryForm()
{
    char numbers[16];
    while (::read(g_signalPipe[0], numbers, sizeof numbers) > 0) {
    }
    Form::unloadAll();
}

void Program::setIcon(const QString &picture)
{
    QApplication::setWindowIcon(pictureIcon(picture));
}

int Program::exec()
{
    if (Form::loadedForms().isEmpty() || programEnded())
        return 0;
    setEventLoopRunning(true);
    const int status = QApplication::exec();
    setEventLoopRunning(false);
    // Forms unloaded in the last pass are still waiting to be deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
