// The process set-up: closed standard streams opened, close signals watched, the start environment kept.
#include "process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace {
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

QProcessEnvironment takeStartEnvironment()
{
    return QProcessEnvironment::systemEnvironment();
}

// Being told to stop by the system is a close request on every form: each unloads with no
// question asked, as from its frame, and the program ends with its last form. Started
// viewers are not ours and run on. A SIGINT or SIGHUP that was ignored at start (a job in the
// background of a script, a start under nohup) stays ignored; SIGTERM always ends the program.
void watchCloseSignals()
{
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kCloseSignals) {
        struct sigaction atStart = {};
        sigaction(signal, nullptr, &atStart);
        if (signal != SIGTERM && atStart.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

int closeRequests()
{
    return g_signalPipe[0];
}

} // namespace process
