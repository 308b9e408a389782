// The program's start: streams, command line, platform choice, the application object, the event
// loop and what ends it.
#include "program.h"

#include "hoststart.h"
#include "pictures.h"
#include "services.h"
#include "theme.h"

#include <QByteArray>
#include <QCommandLineParser>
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
// A descriptor 0, 1 or 2 closed at start (as `2>&-` or some launchers leave it) would be taken
// by the first file the program opens, its X connection among them, and a warning meant for
// stderr would then go into that connection. Each closed one is opened on /dev/null; the
// lowest free descriptor is the one being opened, as 0 to 2 are handled in order.
void openStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
}

// The toolkit's own options, which it takes off the command line itself. They are known here
// so that the program can tell a usage error before the toolkit runs, with no display needed.
struct ToolkitOption {
    const char *name;
    const char *valueName;       // nullptr: the option takes no value
    const char *description;
};
constexpr ToolkitOption kToolkitOptions[] = {
    { "platform",           "platformName[:options]", "The platform plugin (xcb, offscreen, ...)." },
    { "platformpluginpath", "path",     "Where the platform plugins are." },
    { "platformtheme",      "theme",    "The platform theme." },
    { "plugin",             "plugin",   "A further plugin to load; may be given more than once." },
    { "qwindowgeometry",    "geometry", "Geometry of the first window, as 100x100+50+50." },
    { "qwindowicon",        "icon",     "The default window icon." },
    { "qwindowtitle",       "title",    "Title of the first window." },
    { "reverse",            nullptr,    "Lays the windows out right to left." },
    { "session",            "session",  "Restores the program from an earlier session." },
    { "style",              "style",    "The widget style (Fusion, Windows, ...)." },
    { "stylesheet",         "file",     "A style sheet for every window." },
    { "widgetcount",        nullptr,    "Tells at the end how many widgets were left undestroyed." },
    { "testability",        nullptr,    "Loads the testability library." },
    { "qmljsdebugger",      "options",  "QML debugger options." },
    { "display",            "display",  "The X display to use, in place of $DISPLAY." },
    { "name",               "name",     "The X11 instance name of the windows." },
    { "visual",             "id",       "The X11 visual to use." },
    { "geometry",           "geometry", "Same as --qwindowgeometry, on X11." },
    { "icon",               "icon",     "Same as --qwindowicon, on X11." },
    { "title",              "title",    "Same as --qwindowtitle, on X11." },
    { "nograb",             nullptr,    "Never grabs the mouse or the keyboard." },
    { "dograb",             nullptr,    "Grabs the mouse and the keyboard, even under a debugger." },
};

const char kVersion[] = HINTRO_VERSION;

// What --help says above the options: what the program does and where its documents are.
QString description()
{
    return QStringLiteral(
               "Leads you to per-game hint documents: pick a game system, pick a title in its\n"
               "list and press OK, and a text viewer opens on that title's document.\n"
               "\n"
               "The documents are files in hintro/ in the drive folder, which stands for drive\n"
               "c: (hintro/doom.txt, hintro/vocab.txt, ...; letter case need not match). The\n"
               "drive folder is $HINTRO_DRIVE_C when set (a relative one is taken from the\n"
               "folder hintro starts in, and ~/ is your home folder), else\n"
               "$XDG_DATA_HOME/hintro/drive_c, else ~/.local/share/hintro/drive_c.\n"
               "The documents go into: %1/hintro/\n"
               "The viewer is the program notepad.exe on your PATH (write.exe for a .wri\n"
               "document), or xdg-open when there is none.")
        .arg(driveFolder());
}

void describeOptions(QCommandLineParser &parser, bool listToolkitOptions)
{
    // -platform and the like are single-dash words, not bundles of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(description());
    parser.addHelpOption();
    parser.addVersionOption();
    for (const ToolkitOption &o : kToolkitOptions) {
        QCommandLineOption option(QString::fromLatin1(o.name), QString::fromLatin1(o.description),
                                  o.valueName ? QString::fromLatin1(o.valueName) : QString());
        if (!listToolkitOptions)
            option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

[[noreturn]] void usageError(const QString &problem)
{
    std::fprintf(stderr, "hintro: %s; try 'hintro --help'\n", qPrintable(problem));
    std::exit(2);
}

// The argument as the user typed it for an option the parser names without its dashes.
QString typedOption(const QStringList &arguments, const QString &name)
{
    for (const QString &argument : arguments.mid(1)) {
        const QString option = argument.section(QLatin1Char('='), 0, 0);
        if (option == QLatin1Char('-') + name || option == QLatin1String("--") + name)
            return option;
    }
    return QLatin1Char('-') + name;
}

// --help and --version answer and end the program; so does a usage error, with status 2.
// None of them needs a display. The toolkit's options are left for it to take.
void readCommandLine(int &argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("hintro"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    describeOptions(parser, false);
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            usageError(QStringLiteral("unknown option '%1'").arg(typedOption(arguments, unknown.first())));
        QString problem = parser.errorText();        // "Missing value after '-platform'."
        if (problem.endsWith(QLatin1Char('.')))
            problem.chop(1);
        if (!problem.isEmpty())
            problem[0] = problem[0].toLower();
        usageError(problem);
    }
    if (!parser.positionalArguments().isEmpty())
        usageError(QStringLiteral("unexpected argument '%1' (hintro takes none)")
                       .arg(parser.positionalArguments().first()));
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    const bool all = parser.isSet(QStringLiteral("help-all"));
    if (all || parser.isSet(QStringLiteral("help"))) {
        const QCoreApplication core(argc, argv);    // the usage line names the program as started
        QCommandLineParser help;
        describeOptions(help, all);
        help.showHelp(0);
    }
}

bool platformChosen(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    return false;
}

bool displayNamed(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("DISPLAY"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-display") == 0 || std::strcmp(argv[i], "--display") == 0)
            return true;
    return false;
}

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
QList<HeldMessage> g_heldMessages;

void passOnHeldMessages()
{
    for (const HeldMessage &m : std::as_const(g_heldMessages)) {
        const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(),
                                         m.category.constData());
        g_previousHandler(m.type, context, m.text);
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
        g_previousHandler(type, context, message);
        return;
    }
    for (const HeldMessage &m : std::as_const(g_heldMessages)) {
        if (m.category == "qt.qpa.xcb" && m.text.startsWith(kNoConnection)) {
            const QString display = m.text.mid(kNoConnection.size()).trimmed();
            if (display.isEmpty())
                std::fprintf(stderr, "hintro: cannot open display (DISPLAY is not set)\n");
            else
                std::fprintf(stderr, "hintro: cannot open display %s\n", qPrintable(display));
            std::_Exit(1);
        }
    }
    passOnHeldMessages();
    g_previousHandler(QtCriticalMsg, context, message);
    std::_Exit(1);
}

// A signal only writes its number into this pipe; the event loop reads it.
int g_signalPipe[2] = { -1, -1 };
constexpr int kCloseSignals[] = { SIGTERM, SIGINT, SIGHUP };
struct sigaction g_startActions[std::size(kCloseSignals)];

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
    openStandardStreams();                     // before anything can open a file
    takeStartState();                          // before anything below sets a variable for us
    if (argc > 1)
        readCommandLine(argc, argv);
    // A window placed at its own position needs X11; under Wayland, XWayland provides it.
    if (displayNamed(argc, argv) && !platformChosen(argc, argv))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // What the program sets for itself goes here, after the platform choice. It stays with the
    // program: a started viewer gets the environment taken above.
    useOwnThemeUnlessChosen(argc, argv);

    g_previousHandler = qInstallMessageHandler(holdStartMessages);
    m_app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(g_previousHandler);
    passOnHeldMessages();
    QApplication::setQuitOnLastWindowClosed(false);   // the program ends with its last form
    QApplication::setApplicationName(QStringLiteral("hintro"));
    QApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    QApplication::setDesktopFileName(QStringLiteral("hintro"));
    watchSignals();
}

Program::~Program()
{
    if (m_signals) {
        for (std::size_t i = 0; i < std::size(kCloseSignals); ++i)
            sigaction(kCloseSignals[i], &g_startActions[i], nullptr);
        m_signals.reset();
        ::close(g_signalPipe[0]);
        ::close(g_signalPipe[1]);
        g_signalPipe[0] = g_signalPipe[1] = -1;
    }
}

// Being told to stop by the system is a close request on every form: each unloads with no
// question asked, as from its frame, and the program ends with its last form. Started
// viewers are not ours and run on. A SIGINT or SIGHUP that was ignored at start (a job in the
// background of a script, a start under nohup) stays ignored; SIGTERM always ends the program.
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
    for (std::size_t i = 0; i < std::size(kCloseSignals); ++i) {
        const int signal = kCloseSignals[i];
        sigaction(signal, nullptr, &g_startActions[i]);
        if (signal != SIGTERM && g_startActions[i].sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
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
