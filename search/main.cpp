// hintro-search-provider: started by the session bus when a desktop searches, ended when idle.
#include "drivefolder.h"
#include "process.h"
#include "provider.h"
#include "sessionbus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <cstdio>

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
    const QList<QByteArray> environment = process::takeStartState();
    process::ignoreBrokenPipes();
    QCoreApplication application(argc, argv);
    registerSearchTypes();

    // The same prefix's hintro opens the titles: this program lies in its libexec folder.
    const QString hintro = QDir::cleanPath(QCoreApplication::applicationDirPath()
                                           + QStringLiteral("/" HINTRO_BIN_FROM_LIBEXEC "/hintro"));
    const DriveFolder drive = driveFolderFrom(environment, startFolder());
    SearchService service(hintro, { drive.path, drive.problem }, idleTime(environment));
    new ShellSearchProvider(&service);
    new RunnerProvider(&service);

    // The bus named, or the user's: never one the D-Bus library would start for the X display
    // and leave running, as it would for a service started by hand where there is none.
    const sessionbus::Choice chosen = sessionbus::choose(environment);
    QString noBus = chosen.none;
    if (noBus.isEmpty())
        sessionbus::use(chosen.address);
    QDBusConnection bus = noBus.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(QString());
    if (noBus.isEmpty() && !bus.isConnected())
        noBus = bus.lastError().message();
    if (!noBus.isEmpty()) {
        std::fprintf(stderr, "hintro-search-provider: no session bus: %s\n", qPrintable(noBus));
        return 1;
    }
    if (!bus.registerObject(QLatin1String(kObjectPath), &service, QDBusConnection::ExportAdaptors)
        || !bus.registerService(QLatin1String(kServiceName))) {
        std::fprintf(stderr, "hintro-search-provider: cannot take %s on the session bus: %s\n", kServiceName,
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    // The session is over when its bus goes: the service goes with it.
    bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"), QStringLiteral("org.freedesktop.DBus.Local"),
                QStringLiteral("Disconnected"), &application, SLOT(quit()));
    return application.exec();
}
