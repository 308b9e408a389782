// The search benchmark's floor: Qt Core and Qt D-Bus answering the shell's first search call
// with an empty list, and nothing else; what any such service costs.
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QStringList>

class EmptySearch : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.SearchProvider2")
public:
    explicit EmptySearch(QObject *parent) : QDBusAbstractAdaptor(parent) {}

public slots:
    QStringList GetInitialResultSet(const QStringList &) { return {}; }
};

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QObject root;
    new EmptySearch(&root);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/quindral/hintro/SearchProvider"), &root, QDBusConnection::ExportAdaptors)
        || !bus.registerService(QStringLiteral("org.quindral.hintro.SearchFloor")))
        return 1;
    return application.exec();
}

#include "searchfloor.moc"
