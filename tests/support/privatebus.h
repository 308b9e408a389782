// The kit for the desktop's search: a private session bus, and a display that notes who connects.
//
//   SessionBus bus; bus.start(env)      dbus-daemon --session on a socket of its own, finding
//                                       services in the standard session folders of `env`
//                                       (XDG_DATA_DIRS); its activated services get `env`
//   bus.connection()                    this test's connection to it
//   bus.ownerPid(name)                  the process that owns a bus name; 0 for none
//   DisplayRecorder d; d.start()        listens as X display d.display() (socket and abstract
//                                       name, its number locked as an X server locks it) and as
//                                       Wayland socket d.waylandSocket(); d.clients() are the
//                                       processes that connected, as "PID ARGUMENTS", and the
//                                       connections are closed at once
//   NotificationServer n; n.start(bus)  a desktop's notification service on that bus
//                                       (python3-dbusmock's notification_daemon template), its
//                                       capabilities as given; n.notifications() each Notify
//                                       it was sent, in order
//   InstalledTree t; t.install()        the build installed into a temporary prefix t.prefix(),
//                                       as cmake --install puts it there: one as a user's may
//                                       be, with a space, a quote and a letter beyond ASCII
//   keyOf(file, key)                    the value of KEY= in an installed key file
//   RunnerClient k; k.start(env)        KRunner's own library (KF5) loading the runners it finds
//                                       in `env`'s data folders, as Plasma's KRunner does;
//                                       k.ask("query son cd") its answer lines (see
//                                       tests/krunnerclient/main.cpp)
#pragma once

#include "outside.h"

#include <QDBusConnection>
#include <QList>
#include <QLocalServer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

class SessionBus
{
public:
    ~SessionBus();
    QString start(const QProcessEnvironment &env);    // "" on success, else why not
    QString address() const { return m_address; }
    QDBusConnection connection() const;
    qint64 ownerPid(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_connectionName;
};

// One Notify call as the notification service received it.
struct Notification {
    QString appName;
    uint replacesId = 0;
    QString icon, summary, body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;
};

class NotificationServer
{
public:
    ~NotificationServer();
    // "" once it owns org.freedesktop.Notifications on `bus`, else why not.
    QString start(const SessionBus &bus,
                  const QStringList &capabilities = { QStringLiteral("body"), QStringLiteral("body-markup") });
    QList<Notification> notifications() const;

private:
    const SessionBus *m_bus = nullptr;
    QProcess m_mock;
};

class DisplayRecorder
{
public:
    ~DisplayRecorder();
    QString start();                                  // "" on success, else why not
    QString display() const { return m_lock.display(); }
    QString waylandSocket() const;
    QStringList clients();                            // "PID ARGUMENTS" of each client so far

private:
    void accept(QLocalServer &server);
    QTemporaryDir m_dir;
    DisplayLock m_lock;
    std::unique_ptr<QLocalServer> m_x, m_xAbstract, m_wayland;
    QStringList m_clients;
};

class InstalledTree
{
public:
    QString install() const;                          // "" on success, else why not
    QString prefix() const { return m_dir.filePath(QStringLiteral("My Apps/it's caf\u00e9/usr")); }

private:
    QTemporaryDir m_dir;
};

// "" where the file has no such key.
QString keyOf(const QString &file, const QString &key);

class RunnerClient
{
public:
    ~RunnerClient();
    QString start(const QProcessEnvironment &env);    // "" on success, else why not
    // The lines the client answers a command with, up to its "done"; an "error: ..." line
    // where it timed out or ended.
    QStringList ask(const QString &command, int timeoutMs = 30000);

private:
    QProcess m_client;
};
