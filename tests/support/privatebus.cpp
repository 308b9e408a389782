// A private session bus for the search service's tests, and a display that only notes its clients.
#include "privatebus.h"

#include "outside.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QUuid>
#include <sys/socket.h>
#include <unistd.h>

SessionBus::~SessionBus()
{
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
    file.close();
    QProcessEnvironment daemonEnv = env;
    daemonEnv.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_daemon.setProcessEnvironment(daemonEnv);
    m_daemon.start(QStringLiteral("dbus-daemon"), { QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address=1") });
    if (!m_daemon.waitForStarted(5000))
        return QStringLiteral("dbus-daemon cannot be started");
    while (!m_daemon.canReadLine())
        if (!m_daemon.waitForReadyRead(5000))
            return QStringLiteral("dbus-daemon gave no address");
    m_address = QString::fromLatin1(m_daemon.readLine()).trimmed();
    m_connectionName = QStringLiteral("test-bus-") + QUuid::createUuid().toString(QUuid::Id128);
    if (!QDBusConnection::connectToBus(m_address, m_connectionName).isConnected())
        return QStringLiteral("cannot connect to the private bus at ") + m_address;
    return {};
}

QDBusConnection SessionBus::connection() const
{
    return QDBusConnection(m_connectionName);
}

qint64 SessionBus::ownerPid(const QString &name) const
{
    const QDBusReply<uint> pid = connection().interface()->servicePid(name);
    return pid.isValid() ? qint64(pid.value()) : 0;
}

DisplayRecorder::~DisplayRecorder()
{
    m_x.reset();
    m_xAbstract.reset();
    m_wayland.reset();
    if (!m_lock.isEmpty())
        QFile::remove(m_lock);
}

QString DisplayRecorder::start()
{
    // The lock file an X server would write keeps the number from the other tests' servers.
    m_display = freeDisplay();
    const QString lock = QStringLiteral("/tmp/.X%1-lock").arg(m_display.mid(1));
    QFile lockFile(lock);
    if (!lockFile.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QStringLiteral("cannot take display %1").arg(m_display);
    lockFile.write(QByteArray::number(qint64(::getpid())).rightJustified(10) + '\n');
    m_lock = lock;
    QDir().mkpath(QStringLiteral("/tmp/.X11-unix"));
    const QString socket = QStringLiteral("/tmp/.X11-unix/X") + m_display.mid(1);
    m_x = std::make_unique<QLocalServer>();
    m_xAbstract = std::make_unique<QLocalServer>();
    m_xAbstract->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    m_wayland = std::make_unique<QLocalServer>();
    if (!m_x->listen(socket) || !m_xAbstract->listen(socket) || !m_wayland->listen(waylandSocket()))
        return QStringLiteral("cannot listen as display %1 and at %2").arg(m_display, waylandSocket());
    for (QLocalServer *server : { m_x.get(), m_xAbstract.get(), m_wayland.get() })
        QObject::connect(server, &QLocalServer::newConnection, server, [this, server] { accept(*server); });
    return {};
}

QString DisplayRecorder::waylandSocket() const
{
    return m_dir.filePath(QStringLiteral("wayland-recorder"));
}

void DisplayRecorder::accept(QLocalServer &server)
{
    while (QLocalSocket *client = server.nextPendingConnection()) {
        ucred peer {};
        socklen_t size = sizeof peer;
        if (::getsockopt(int(client->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0)
            m_clients.append(peer.pid);
        client->abort();
        client->deleteLater();
    }
}

QList<qint64> DisplayRecorder::clients()
{
    for (QLocalServer *server : { m_x.get(), m_xAbstract.get(), m_wayland.get() })
        if (server)
            accept(*server);
    return m_clients;
}
