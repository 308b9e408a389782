// The search service on the session bus: the shell's search provider and the runner's interface, one object.
#pragma once

#include "catalogue.h"
#include "documentfiles.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

inline constexpr char kServiceName[] = "org.quindral.hintro.SearchProvider";
inline constexpr char kObjectPath[] = "/org/quindral/hintro/SearchProvider";

// What the service does for both interfaces: it finds titles and opens them through hintro.
class SearchService : public QObject
{
    Q_OBJECT
public:
    // `hintro` is the program whose --open opens a title; the service ends after `idleMs`
    // without a call.
    SearchService(const QString &hintro, const DriveFolder &drive, int idleMs);

    void called();                        // each call from the bus holds off the idle end
    QList<qsizetype> matching(const QStringList &typed) const;
    QList<qsizetype> narrow(const QStringList &previousIds, const QStringList &typed) const;
    const OfferedTitle *titleOf(const QString &id) const;
    bool documentPresent(const OfferedTitle &title) const;
    // The title's document as hintro --list finds it: present, missing, or refused with the words why.
    DocumentFile documentOf(const OfferedTitle &title) const;
    void open(const OfferedTitle &title) const;
    void startWindow() const;

private:
    void start(const QStringList &arguments) const;
    QString m_hintro;
    DriveFolder m_drive;
    QList<QStringList> m_titleWords;
    QTimer m_idle;
};

// org.gnome.Shell.SearchProvider2
class ShellSearchProvider : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.SearchProvider2")
public:
    explicit ShellSearchProvider(SearchService *service);

public slots:
    QStringList GetInitialResultSet(const QStringList &terms);
    QStringList GetSubsearchResultSet(const QStringList &previous_results, const QStringList &terms);
    QList<QVariantMap> GetResultMetas(const QStringList &identifiers);
    void ActivateResult(const QString &identifier, const QStringList &terms, uint timestamp);
    void LaunchSearch(const QStringList &terms, uint timestamp);

private:
    SearchService *m_service;
};

// One match as the runner takes it: id, text, icon name, match type, relevance, properties.
struct RunnerMatch {
    QString id, text, iconName;
    int type = 0;
    double relevance = 0;
    QVariantMap properties;
};
// One action the runner offers beside a match: id, text, icon name.
struct RunnerAction {
    QString id, text, iconName;
};
QDBusArgument &operator<<(QDBusArgument &argument, const RunnerMatch &match);
const QDBusArgument &operator>>(const QDBusArgument &argument, RunnerMatch &match);
QDBusArgument &operator<<(QDBusArgument &argument, const RunnerAction &action);
const QDBusArgument &operator>>(const QDBusArgument &argument, RunnerAction &action);
Q_DECLARE_METATYPE(RunnerMatch)
Q_DECLARE_METATYPE(RunnerAction)

// org.kde.krunner1
class RunnerProvider : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.krunner1")
public:
    explicit RunnerProvider(SearchService *service);

public slots:
    QList<RunnerAction> Actions();
    QList<RunnerMatch> Match(const QString &query);
    void Run(const QString &matchId, const QString &actionId);

private:
    SearchService *m_service;
};

// The types above made known to the bus; once, before the service is registered.
void registerSearchTypes();
