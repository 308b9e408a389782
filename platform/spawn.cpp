// Starting a program detached: forked twice, so that it is reparented at once and never a zombie of ours.
#include "internal/spawn.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
// What a child writes on the report pipe, in one write: far below PIPE_BUF, so never split.
struct Report {
    pid_t started;                        // the program's pid, from the middle child; else 0
    int error;                            // the errno of a fork or start that failed; else 0
};

std::vector<char *> pointers(QList<QByteArray> &strings)
{
    std::vector<char *> list;
    for (QByteArray &s : strings)
        list.push_back(s.data());
    list.push_back(nullptr);
    return list;
}

bool readAll(int fd, void *into, size_t size)
{
    auto *bytes = static_cast<char *>(into);
    while (size > 0) {
        const ssize_t got = ::read(fd, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= size_t(got);
    }
    return true;
}
} // namespace

Spawned spawnDetached(const QByteArray &program, const QList<QByteArray> &arguments,
                      const QList<QByteArray> &environment, void (*childSetUp)())
{
    // Everything the children need is made before the fork: after it, only calls that are safe
    // in a copy of a threaded process.
    QList<QByteArray> argvStrings = QList<QByteArray>{ program } + arguments;
    QList<QByteArray> envStrings = environment;
    // A file with no #! line is a shell script, as execvp takes it: /bin/sh runs it, with the
    // same arguments after its path. A path that begins with "-" would be read as an option.
    QList<QByteArray> shellStrings = QList<QByteArray>{ "/bin/sh", program.startsWith('-') ? "./" + program : program }
                                     + arguments;
    const std::vector<char *> argv = pointers(argvStrings);
    const std::vector<char *> envp = pointers(envStrings);
    const std::vector<char *> shellArgv = pointers(shellStrings);

    // Each child reports once on the pipe: the middle one the program's pid, or the errno of its
    // failed fork; the program's end closes as it starts, or carries the errno of a failed start.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return { 0, QString::fromLocal8Bit(std::strerror(errno)) };
    const pid_t middle = ::fork();
    if (middle < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return { 0, QString::fromLocal8Bit(std::strerror(error)) };
    }
    if (middle == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t started = ::fork();
        if (started == 0) {
            if (childSetUp)
                childSetUp();
            // Descriptors the program opened without close-on-exec stay ours.
            ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
            ::execve(argv[0], argv.data(), envp.data());
            if (errno == ENOEXEC)
                ::execve(shellArgv[0], shellArgv.data(), envp.data());
            const Report failed = { 0, errno };
            [[maybe_unused]] const ssize_t written = ::write(report[1], &failed, sizeof failed);
            ::_exit(127);
        }
        const Report told = { started, started < 0 ? errno : 0 };
        [[maybe_unused]] const ssize_t written = ::write(report[1], &told, sizeof told);
        ::_exit(started < 0 ? 1 : 0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    // Both reports are written whole, in either order.
    pid_t started = 0;
    int error = 0;
    Report got;
    while (readAll(report[0], &got, sizeof got)) {
        if (got.started != 0)
            started = got.started;
        if (got.error != 0)
            error = got.error;
    }
    ::close(report[0]);
    Spawned spawned;
    if (error != 0)
        spawned.error = QString::fromLocal8Bit(std::strerror(error));
    else if (started <= 0)
        spawned.error = QStringLiteral("cannot make a process");
    else
        spawned.pid = started;
    return spawned;
}
