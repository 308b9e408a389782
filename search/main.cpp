// hintro-search-provider: started by the session bus when a desktop searches, ended when idle.
#include "drivefolder.h"
#include "process.h"
#include "provider.h"
#include "streams.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDir>

namespace {
// A desktop asks again within a few seconds while the user types; after that the service goes.
constexpr int kIdleMs = 10000;

// HINTRO_SEARCH_IDLE_MS, where set to a whole number of milliseconds, is the idle time instead.
int idleTime(const QList<QByteArray> &environment)
{
    bool ok = false;
    const int ms = process::variable(environment, "HINTRO_SEARCH_IDLE_MS").value_or(QByteArray()).toInt(&ok);
    return ok && ms > 0 ? ms : kIdleMs;
}
} // namespace

int main(int argc, char **argv)
{
    process::openStandardStreams();
    QCoreApplication::setApplicationName(QStringLiteral("hintro-search-provider"));   // what its lines of complaint begin with
    const QList<QByteArray> environment = process::takeStartState();
    process::ignoreBrokenPipes();
    QCoreApplication application(argc, argv);
    registerSearchTypes();

    // The same prefix's hintro opens the window, and a refusal in its box where no notification
    // service answers: this program lies in its libexec folder.
    const QString hintro = QDir::cleanPath(QCoreApplication::applicationDirPath()
                                           + QStringLiteral("/" HINTRO_BIN_FROM_LIBEXEC "/hintro"));
    const DriveFolder drive = driveFolderFrom(environment, startFolder());
    // A viewer gets what it would get from the window: the session's environment, less the
    // start-up notice meant for this service, and the signals and limits as they were.
    SearchService service(hintro, { drive, process::viewerEnvironment(environment), process::resetSignalsForChild },
                          idleTime(environment));
    new ShellSearchProvider(&service);
    new RunnerProvider(&service);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        complain(QStringLiteral("no session bus: %1"), { bus.lastError().message().trimmed() });
        return 1;
    }
    if (const QString problem = service.serve(bus); !problem.isEmpty()) {
        complain(QStringLiteral("%1"), { problem });
        return 1;
    }
    // The session is over when its bus goes: the service goes with it.
    bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"), QStringLiteral("org.freedesktop.DBus.Local"),
                QStringLiteral("Disconnected"), &application, SLOT(quit()));
    return application.exec();
}
