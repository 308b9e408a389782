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
    const std::vector<char *> argv = pointers(argvStrings);
    const std::vector<char *> envp = pointers(envStrings);

    // The middle child tells the program's pid; the program's own end of the pipe closes as it
    // starts, or carries the errno of a failed start.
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
            const int error = errno;
            [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        const pid_t told = started;
        [[maybe_unused]] const ssize_t written = ::write(report[1], &told, sizeof told);
        ::_exit(started < 0 ? 1 : 0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    pid_t started = -1;
    Spawned spawned;
    if (!readAll(report[0], &started, sizeof started) || started <= 0) {
        spawned.error = QStringLiteral("cannot make a process");
    } else {
        int error = 0;
        if (readAll(report[0], &error, sizeof error))
            spawned.error = QString::fromLocal8Bit(std::strerror(error));
        else
            spawned.pid = started;
    }
    ::close(report[0]);
    return spawned;
}
