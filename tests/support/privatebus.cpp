// A private session bus for the search service's tests, and a display that only notes its clients.
#include "privatebus.h"

#include "outside.h"
#include "outsidetext.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDeadlineTimer>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QUuid>
#include <sys/socket.h>
#include <unistd.h>

// Sets up what a desktop search test needs around it: a private D-Bus daemon, a mock notification
// service on that bus, sockets that pose as X and Wayland displays, an installed copy of the
// build, and a runner client. The start() methods and install() return an empty string on success
// and a readable reason otherwise, so a test can report or skip on the text. SessionBus must have
// started before NotificationServer, which takes its address and keeps a pointer to it for later
// queries. The helper processes belong to QProcess members, and the destructors end them.
SessionBus::~SessionBus()
{
    // Qt keeps a named connection in a process-wide table until it is disconnected by name. The
    // name is still empty where start() gave up before connecting.
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
}

QString SessionBus::start(const QProcessEnvironment &env)
{
    if (const QString missing = missingProgram(QStringLiteral("dbus-daemon"), QStringLiteral("dbus-daemon")); !missing.isEmpty())
        return missing;
    const QString config = m_dir.filePath(QStringLiteral("session.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write ") + config;
    // With unix:dir the daemon picks the socket's name inside the temporary folder itself, so the
    // address can only be learnt from its output. The policy lets clients own names, send and
    // eavesdrop freely.
    file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)").arg(m_dir.path()).toUtf8());
    // Closing flushes the buffered text to disk before the daemon reads it.
    file.close();
    QProcessEnvironment daemonEnv = env;
    // The daemon's environment is the base for the services it activates, so the outer session's
    // address must not be in it.
    daemonEnv.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_daemon.setProcessEnvironment(daemonEnv);
    // Without forking the daemon stays this QProcess's own child, which terminate() can reach; the
    // 1 is the file descriptor, standard output, that the address is printed on.
    m_daemon.start(QStringLiteral("dbus-daemon"), { QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address=1") });
    if (!m_daemon.waitForStarted(5000))
        return QStringLiteral("dbus-daemon cannot be started");
    // Output can arrive in pieces, so this waits for a whole line; the five seconds start anew
    // with each piece, and the wait also fails when the daemon exits.
    while (!m_daemon.canReadLine())
        if (!m_daemon.waitForReadyRead(5000))
            return QStringLiteral("dbus-daemon gave no address");
    m_address = QString::fromLatin1(m_daemon.readLine()).trimmed();
    // connectToBus hands back the existing connection when a name is already in use, so each bus
    // needs a name of its own.
    m_connectionName = QStringLiteral("test-bus-") + QUuid::createUuid().toString(QUuid::Id128);
    if (!QDBusConnection::connectToBus(m_address, m_connectionName).isConnected())
        return QStringLiteral("cannot connect to the private bus at ") + m_address;
    return {};
}

// Looks the connection up by the name that start() registered; it is connected only after a
// successful start().
QDBusConnection SessionBus::connection() const
{
    return QDBusConnection(m_connectionName);
}

// Asks the bus itself, through an interface that exists only while connected, so start() must have
// succeeded. A name without an owner yields an error reply, which becomes 0.
qint64 SessionBus::ownerPid(const QString &name) const
{
    const QDBusReply<uint> pid = connection().interface()->servicePid(name);
    return pid.isValid() ? qint64(pid.value()) : 0;
}

NotificationServer::~NotificationServer()
{
    // A mock that never started or has already ended is skipped. Otherwise it gets five seconds to
    // end on request before it is killed.
    if (m_mock.state() != QProcess::NotRunning) {
        m_mock.terminate();
        if (!m_mock.waitForFinished(5000)) {
            m_mock.kill();
            m_mock.waitForFinished(5000);
        }
    }
}

QString NotificationServer::start(const SessionBus &bus, const QStringList &capabilities)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    // A throwaway interpreter tries the import first, so a missing package is told apart from a
    // mock that fails later.
    if (runChild(python, { QStringLiteral("-c"), QStringLiteral("import dbusmock") }, userEnvironment()).status != 0)
        return QStringLiteral("python3-dbusmock is missing: install the Debian package python3-dbusmock "
                              "(scripts/install-deps installs it)");
    // Only the pointer is kept, so the bus must outlive every later call of notifications().
    m_bus = &bus;
    QProcessEnvironment env = userEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    m_mock.setProcessEnvironment(env);
    m_mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The capabilities become one space-separated JSON string, by default {"capabilities": "body
    // body-markup"}. They are inserted unescaped, so they must hold no quote or backslash.
    const QString parameters = QStringLiteral(R"({"capabilities": "%1"})").arg(capabilities.join(QLatin1Char(' ')));
    m_mock.start(python, { QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"),
                           QStringLiteral("--template"), QStringLiteral("notification_daemon"),
                           QStringLiteral("--parameters"), parameters });
    if (!m_mock.waitForStarted(5000))
        return QStringLiteral("python3 -m dbusmock cannot be started");
    // A started process does not yet own its name, so the bus is polled for up to 20 seconds.
    // waitForFinished(50) serves as the pause: it returns early if the mock dies and keeps state()
    // current without an event loop.
    QDeadlineTimer deadline(20000);
    while (!bus.connection().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications"))) {
        if (deadline.hasExpired() || m_mock.state() == QProcess::NotRunning)
            return QStringLiteral("the notification service did not take its name on the bus");
        m_mock.waitForFinished(50);
    }
    return {};
}

// Fetches the mock's call log and keeps the Notify calls. The log is not cleared here, so a second
// call returns the earlier notifications again.
QList<Notification> NotificationServer::notifications() const
{
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                      QStringLiteral("/org/freedesktop/Notifications"),
                                                      QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetCalls"));
    const QDBusMessage reply = m_bus->connection().call(ask, QDBus::Block, 10000);
    QList<Notification> sent;
    const QDBusArgument calls = reply.arguments().value(0).value<QDBusArgument>();
    calls.beginArray();
    while (!calls.atEnd()) {
        qulonglong time = 0;
        QString method;
        QVariantList args;
        // Each log entry is a structure of time, method name and argument list, and must be read
        // in that order with these types. It is read to its end before the filter below, so that
        // continue leaves the cursor at the next entry.
        calls.beginStructure();
        calls >> time >> method >> args;
        calls.endStructure();
        if (method != QLatin1String("Notify") || args.size() != 8)
            continue;
        Notification n;
        n.appName = args[0].toString();
        n.replacesId = args[1].toUInt();
        n.icon = args[2].toString();
        n.summary = args[3].toString();
        n.body = args[4].toString();
        // Containers inside a variant arrive still marshalled as QDBusArgument, so they need
        // qdbus_cast where the plain values convert directly.
        n.actions = qdbus_cast<QStringList>(args[5]);
        n.hints = qdbus_cast<QVariantMap>(args[6]);
        n.expireTimeout = args[7].toInt();
        sent.append(n);
    }
    calls.endArray();
    return sent;
}

// Closes the sockets while m_lock is still held, so the display number is not given up while its
// socket file exists.
DisplayRecorder::~DisplayRecorder()
{
    m_x.reset();
    m_xAbstract.reset();
    m_wayland.reset();
}

QString DisplayRecorder::start()
{
    // Listening where an X server would, on the socket file and the abstract name, under a lock
    // that keeps the number from the other tests' servers and from their displays that none serves.
    QDir().mkpath(QStringLiteral("/tmp/.X11-unix"));
    m_wayland = std::make_unique<QLocalServer>();
    if (!m_wayland->listen(waylandSocket()))
        return QStringLiteral("cannot listen at ") + waylandSocket();
    // Where number 97 is locked but one of its sockets cannot be opened, the search goes on from
    // 98. Both servers are dropped first, as a display counts only with both.
    for (int from = 97; !m_lock.take(from).isEmpty(); from = m_lock.number() + 1) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(m_lock.number());
        m_x = std::make_unique<QLocalServer>();
        m_xAbstract = std::make_unique<QLocalServer>();
        m_xAbstract->setSocketOptions(QLocalServer::AbstractNamespaceOption);
        if (m_x->listen(socket) && m_xAbstract->listen(socket)) {
            // The server is also the context object, so the handler goes away with it.
            for (QLocalServer *server : { m_x.get(), m_xAbstract.get(), m_wayland.get() })
                QObject::connect(server, &QLocalServer::newConnection, server, [this, server] { accept(*server); });
            return {};
        }
        m_x.reset();
        m_xAbstract.reset();
    }
    return QStringLiteral("no display number is free to listen as");
}

QString DisplayRecorder::waylandSocket() const
{
    return m_dir.filePath(QStringLiteral("wayland-recorder"));
}

// "PID ARGUMENTS", read while the client still runs, so that a failing check names who connected.
static QString commandLineOf(qint64 pid)
{
    // The kernel separates the arguments with NUL bytes, so sh, -c and ls read as "sh -c ls". If
    // the process is already gone the file cannot be opened and only the PID is known.
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    const QByteArray line = file.open(QIODevice::ReadOnly) ? file.readAll().replace('\0', ' ').trimmed() : QByteArray();
    return QString::number(pid) + QLatin1Char(' ') + outsideText(line);
}

void DisplayRecorder::accept(QLocalServer &server)
{
    while (QLocalSocket *client = server.nextPendingConnection()) {
        ucred peer {};
        socklen_t size = sizeof peer;
        // The kernel recorded these credentials when the client connected. They must be read
        // before abort() closes the descriptor.
        if (::getsockopt(int(client->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0)
            m_clients.append(commandLineOf(peer.pid));
        client->abort();
        // Deletion is deferred because this can run inside the server's own newConnection signal.
        client->deleteLater();
    }
}

QStringList DisplayRecorder::clients()
{
    // A connection waits in the socket's queue until it is taken here: the test may not have
    // returned to its event loop since.
    for (QLocalServer *server : { m_x.get(), m_xAbstract.get(), m_wayland.get() })
        if (server) {
            // A timeout of 0 only polls. The accept() after the loop takes connections that Qt had
            // already queued; both empty the same queue, so a connection is listed once.
            while (server->waitForNewConnection(0))
                accept(*server);
            accept(*server);
        }
    return m_clients;
}

QString InstalledTree::install() const
{
    const ChildRun run = runChild(QStringLiteral(CMAKE_COMMAND),
                                  { QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"), prefix() },
                                  userEnvironment(), 60000);
    return run.status == 0 ? QString() : QStringLiteral("cmake --install failed: ") + run.errors;
}

// Returns the first match in the whole file, whatever its section. The '=' is part of the
// comparison, so "Name" does not match "Name[de]=". The value is cut by the key's character count,
// which equals its bytes for an ASCII key. An unreadable file also gives an empty string.
QString keyOf(const QString &file, const QString &key)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray &line : in.readAll().split('\n'))
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    return QString();
}

RunnerClient::~RunnerClient()
{
    // End of input lets the client finish by itself; it is killed only if it is still running
    // after five seconds.
    m_client.closeWriteChannel();
    if (!m_client.waitForFinished(5000)) {
        m_client.kill();
        m_client.waitForFinished(5000);
    }
}

QString RunnerClient::start(const QProcessEnvironment &env)
{
    // Built only where KRunner's library is installed (tests/CMakeLists.txt).
    if (!QFileInfo(QStringLiteral(KRUNNER_CLIENT)).isExecutable())
        return missingPackage(QStringLiteral("KRunner's library for the runner test"), QStringLiteral("libkf5runner-dev"));
    QProcessEnvironment clientEnv = env;
    clientEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_client.setProcessEnvironment(clientEnv);
    // Errors go straight to the test's output, which leaves standard output to the answers that
    // ask() parses.
    m_client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_client.start(QStringLiteral(KRUNNER_CLIENT), {});
    return m_client.waitForStarted(5000) ? QString() : QStringLiteral("krunnerclient cannot be started");
}

// Sends one command and collects lines until "done", which is not returned: a, b, done gives a and
// b. On failure the lines received so far are kept and the error comes last.
QStringList RunnerClient::ask(const QString &command, int timeoutMs)
{
    m_client.write(command.toUtf8() + '\n');
    QStringList lines;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        while (m_client.canReadLine()) {
            const QString line = QString::fromUtf8(m_client.readLine()).chopped(1);
            if (line == QLatin1String("done"))
                return lines;
            lines.append(line);
        }
        // Checked after the buffered lines are drained, so what the client wrote before ending is
        // not lost.
        if (m_client.state() == QProcess::NotRunning)
            return lines << QStringLiteral("error: krunnerclient ended");
        m_client.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    return lines << QStringLiteral("error: no answer to ") + command;
}
