// The session bus of both programs: chosen from the start environment, and asked for its greeting beside the toolkit's start.
#include "sessionbus.h"

#include "process.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace sessionbus {
namespace {
constexpr int kAnswerMs = 1000;
constexpr int kRetryMs = 20;              // how often a full queue of connections is asked again

// A value in a D-Bus address: the bytes it may hold as they are, the rest %-escaped.
QByteArray addressValue(const QByteArray &bytes)
{
    return bytes.toPercentEncoding("/\\*", "~");
}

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
std::optional<SocketAddress> firstSocket(const QByteArray &addresses)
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
        if (key == "runtime" && value == "yes")
            return socketAt(qgetenv("XDG_RUNTIME_DIR") + "/bus", false);
    }
    return std::nullopt;
}
} // namespace

Choice choose(const QList<QByteArray> &environment)
{
    const std::optional<QByteArray> named = process::variable(environment, "DBUS_SESSION_BUS_ADDRESS");
    if (named && !named->isEmpty())
        return { *named, {} };
    // The D-Bus library takes an empty address for none, and would start a bus of its own.
    const QByteArray unnamed = named ? "DBUS_SESSION_BUS_ADDRESS is empty" : "DBUS_SESSION_BUS_ADDRESS is not set";
    const QByteArray runtime = process::variable(environment, "XDG_RUNTIME_DIR").value_or(QByteArray());
    if (runtime.isEmpty())
        return { {}, unnamed + " and there is no XDG_RUNTIME_DIR" };
    const QByteArray path = runtime + "/bus";
    struct stat info;
    if (::stat(path.constData(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return { {}, unnamed + " and " + path + " is no socket" };
    return { "unix:path=" + addressValue(path), {} };
}

void use(const QByteArray &address)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
}

struct Greeting::Asking {
    std::optional<SocketAddress> bus;
    QElapsedTimer clock;
    int fd = -1;
    bool asked = false;                   // connected, and the greeting's first line sent
    bool gone = false;                    // nothing there to ask: not silent

    int msLeft() const { return int(std::max<qint64>(0, kAnswerMs - clock.elapsed())); }

    // Connects and sends the first line. A full queue of connections that the daemon never
    // takes refuses with EAGAIN until it has room: that is asked again until the second is up.
    void ask()
    {
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&bus->address), bus->length) != 0) {
            gone = errno != EAGAIN && errno != EINTR;   // no bus there: the library says so itself
            return;
        }
        char uid[16];
        std::snprintf(uid, sizeof uid, "%u", unsigned(::getuid()));
        const QByteArray greeting = QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray(uid).toHex() + "\r\n";
        asked = true;
        gone = ::send(fd, greeting.constData(), size_t(greeting.size()), MSG_NOSIGNAL) != greeting.size();
    }
};

Greeting::Greeting(const QByteArray &address) : m_asking(new Asking)
{
    m_asking->clock.start();
    m_asking->bus = firstSocket(address);
    if (m_asking->bus)
        m_asking->fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    m_asking->gone = m_asking->fd < 0;
    if (!m_asking->gone)
        m_asking->ask();
}

Greeting::~Greeting()
{
    if (m_asking->fd >= 0)
        ::close(m_asking->fd);
    delete m_asking;
}

bool Greeting::silent()
{
    Asking &a = *m_asking;
    while (!a.gone && !a.asked) {
        if (a.msLeft() == 0)
            return true;
        ::usleep(useconds_t(std::min(kRetryMs, a.msLeft())) * 1000);
        a.ask();
    }
    if (a.gone)
        return false;
    pollfd answer = { a.fd, POLLIN, 0 };
    int ready;
    while ((ready = ::poll(&answer, 1, a.msLeft())) < 0 && errno == EINTR) {
    }
    ::close(std::exchange(a.fd, -1));         // told: the daemon need not keep the connection
    a.gone = true;
    return ready == 0;
}

} // namespace sessionbus
