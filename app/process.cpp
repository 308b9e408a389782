// The process set-up: closed standard streams opened, close signals watched, what viewers inherit.
#include "process.h"

#include "systemlimits.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// A signal only writes its number into this pipe; the event loop reads it.
int g_signalPipe[2] = { -1, -1 };
volatile sig_atomic_t g_served = 0;
constexpr int kCloseSignals[] = { SIGTERM, SIGINT, SIGHUP };

// Signals the user had ignored when starting the program: viewers keep them ignored.
sigset_t g_ignoredAtStart;

// The signals a program may set: the C library keeps those between the standard ones and the
// first real-time one for its threads.
bool isSettable(int signal)
{
    return signal < 32 || signal >= SIGRTMIN;
}

// How long the orderly close may take before the program ends all the same.
constexpr unsigned kCloseDeadlineSeconds = 1;
volatile sig_atomic_t g_deadlineArmed = 0;

void endNow(int)
{
    ::_exit(0);
}

// The event loop that would read the pipe may never run again: the main thread can be held in
// a call to an X server or a session bus that has stopped answering. The close has a deadline,
// after which the program ends as if it had closed its windows itself.
void armCloseDeadline()
{
    if (g_deadlineArmed)
        return;
    g_deadlineArmed = 1;
    struct sigaction action = {};
    action.sa_handler = endNow;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    ::alarm(kCloseDeadlineSeconds);
}

void noteSignal(int signal)
{
    if (!g_served)
        ::_exit(0);                       // nothing of the program's is there to close yet
    const int savedErrno = errno;
    armCloseDeadline();
    const char number = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &number, 1);
    errno = savedErrno;
}
} // namespace

namespace process {

// A descriptor 0, 1 or 2 closed at start (as `2>&-` or some launchers leave it) would be taken
// by the first file the program opens, its X connection among them, and a warning meant for
// stderr would then go into that connection. The lowest free descriptor is the one being
// opened, as 0 to 2 are handled in order.
void openStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
}

QList<QByteArray> takeStartState()
{
    sigemptyset(&g_ignoredAtStart);
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action = {};
        if (isSettable(signal) && sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            sigaddset(&g_ignoredAtStart, signal);
    }
    QList<QByteArray> environment;
    for (char **variable = environ; *variable; ++variable)
        environment.append(QByteArray(*variable));
    return environment;
}

// A write to a pipe whose reader has gone (--help into `head`, a start-up warning on a closed
// stderr pipe) fails as any other write does, and the program goes on or reports it.
void ignoreBrokenPipes()
{
    ::signal(SIGPIPE, SIG_IGN);
}

QList<QByteArray> withVariable(QList<QByteArray> environment, const QByteArray &name, const QByteArray &value)
{
    environment = withoutVariable(std::move(environment), name);
    environment.append(name + '=' + value);
    return environment;
}

QList<QByteArray> withoutVariable(QList<QByteArray> environment, const QByteArray &name)
{
    environment.removeIf([&](const QByteArray &variable) { return variable.startsWith(name + '='); });
    return environment;
}

QList<QByteArray> viewerEnvironment(QList<QByteArray> environment)
{
    environment = withoutVariable(environment, "DESKTOP_STARTUP_ID");
    return withoutVariable(environment, "XDG_ACTIVATION_TOKEN");
}

// Being told to stop by the system is a close request on every form: each unloads with no
// question asked, as from its frame, and the program ends with its last form. Started
// viewers are not ours and run on. A SIGINT or SIGHUP that was ignored at start (a job in the
// background of a script, a start under nohup) stays ignored; SIGTERM always ends the program.
void watchCloseSignals()
{
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_signalPipe[0] = g_signalPipe[1] = -1;
        g_served = 0;
    }
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t unblock;
    sigemptyset(&unblock);
    for (const int signal : kCloseSignals) {
        if (signal != SIGTERM && sigismember(&g_ignoredAtStart, signal))
            continue;
        sigaddset(&unblock, signal);
        sigaction(signal, &action, nullptr);
    }
    // The close's deadline comes as SIGALRM, unless one is already waiting from the launcher.
    sigset_t pending;
    if (sigpending(&pending) == 0 && !sigismember(&pending, SIGALRM))
        sigaddset(&unblock, SIGALRM);
    // Some launchers start programs with these blocked; SIGTERM would then never arrive.
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
}

int closeRequests()
{
    return g_signalPipe[0];
}

void serveCloseRequests()
{
    if (g_signalPipe[0] >= 0)
        g_served = 1;
}

void resetSignalsForChild()
{
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal == SIGKILL || signal == SIGSTOP || !isSettable(signal))
            continue;
        action.sa_handler = sigismember(&g_ignoredAtStart, signal) ? SIG_IGN : SIG_DFL;
        sigaction(signal, &action, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    restoreStartLimits();
}

} // namespace process
