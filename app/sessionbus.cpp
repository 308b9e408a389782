// The session bus asked for one answer at start, with a deadline, before the toolkit waits on it.
#include "sessionbus.h"

#include "identity.h"
#include "process.h"
#include "streams.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstddef>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr int kAnswerMs = 1000;

struct SocketAddress {
    sockaddr_un address = {};
    socklen_t length = 0;
};

std::optional<SocketAddress> socketAt(const QByteArray &path, bool abstract)
{
    SocketAddress socket;
    socket.address.sun_family = AF_UNIX;
    const qsizetype offset = abstract ? 1 : 0;           // an abstract name starts with a zero byte
    if (path.isEmpty() || offset + path.size() >= qsizetype(sizeof socket.address.sun_path))
        return std::nullopt;
    std::memcpy(socket.address.sun_path + offset, path.constData(), size_t(path.size()));
    socket.length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    return socket;
}

// The socket of the address the D-Bus library tries first ("unix:path=/run/user/1000/bus,guid=…",
// values %-escaped); nothing for other transports, which are left to the library.
std::optional<SocketAddress> firstSocket(const QByteArray &addresses, const QByteArray &runtimeFolder)
{
    const QByteArray first = addresses.split(';').value(0);
    if (!first.startsWith("unix:"))
        return std::nullopt;
    for (const QByteArray &pair : first.mid(5).split(',')) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key = pair.left(equals), value = QByteArray::fromPercentEncoding(pair.mid(equals + 1));
        if (key == "path")
            return socketAt(value, false);
        if (key == "abstract")
            return socketAt(value, true);
        if (key == "runtime" && value == "yes" && !runtimeFolder.isEmpty())
            return socketAt(runtimeFolder + "/bus", false);
    }
    return std::nullopt;
}

int msLeft(const QElapsedTimer &clock)
{
    return int(std::max<qint64>(0, kAnswerMs - clock.elapsed()));
}

// A bus answers the first line of its greeting at once, be it to accept or to refuse. One that
// takes the connection and says nothing, as a stopped daemon does, is silent.
bool isSilent(const SocketAddress &bus)
{
    QElapsedTimer clock;
    clock.start();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const auto closed = [fd](bool silent) { ::close(fd); return silent; };
    // A full queue of connections the daemon never takes refuses with EAGAIN until it has room.
    while (::connect(fd, reinterpret_cast<const sockaddr *>(&bus.address), bus.length) != 0) {
        if (errno != EAGAIN && errno != EINTR)
            return closed(false);                          // no bus there: the library says so itself
        if (msLeft(clock) == 0)
            return closed(true);
        ::usleep(20000);
    }
    char uid[16];
    std::snprintf(uid, sizeof uid, "%u", unsigned(::getuid()));
    QByteArray greeting = QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray(uid).toHex() + "\r\n";
    if (::send(fd, greeting.constData(), size_t(greeting.size()), MSG_NOSIGNAL) != greeting.size())
        return closed(false);
    pollfd answer = { fd, POLLIN, 0 };
    int ready;
    while ((ready = ::poll(&answer, 1, msLeft(clock))) < 0 && errno == EINTR) {
    }
    return closed(ready == 0);
}
} // namespace

void leaveSilentSessionBus(const QList<QByteArray> &environment)
{
    const QByteArray runtime = process::variable(environment, "XDG_RUNTIME_DIR").value_or(QByteArray());
    const std::optional<QByteArray> named = process::variable(environment, "DBUS_SESSION_BUS_ADDRESS");
    const std::optional<SocketAddress> bus = named ? firstSocket(*named, runtime)
                                                   : runtime.isEmpty() ? std::nullopt : socketAt(runtime + "/bus", false);
    if (!bus || !isSilent(*bus))
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    complain(QStringLiteral("the session bus does not answer; going on without screen-reader support"));
}
