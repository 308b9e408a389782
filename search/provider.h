// The search service on the session bus: the shell's search provider and the runner's interface, one object.
#pragma once

#include "catalogue.h"
#include "desktopnames.h"
#include "documentfiles.h"
#include "hintsearch.h"
#include "notify.h"
#include "startprogram.h"
#include "titlesearch.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

inline constexpr const auto &kServiceName = desktopnames::kSearchBusName;
inline constexpr const auto &kObjectPath = desktopnames::kSearchObjectPath;

// What one call may ask, far above what a desktop sends: the shell asks metas for the few results
// it shows and narrows among those it was given (the catalogue offers under 50 titles, with ids
// under 50 characters), its terms are the words typed, and the runner's query is the line typed.
// A call beyond them is answered org.freedesktop.DBus.Error.LimitsExceeded, naming the bound, and
// costs nothing more. Within them the largest answer, placeholder metas for 1,000 ids of 1,000
// characters, is a few megabytes, far below the 128 MiB a D-Bus message can carry.
inline constexpr qsizetype kMostIds = 1000;          // result ids in one call
inline constexpr qsizetype kLongestId = 1000;        // characters in one id
inline constexpr qsizetype kMostTerms = 64;          // terms in one call
inline constexpr qsizetype kLongestTerm = 256;       // characters in one term
inline constexpr qsizetype kLongestQuery = 1024;     // characters in the runner's query

// What the desktop hands over with an activation, for the window it opens to come to the front:
// GNOME's timestamp of the key press (0 for none), KRunner's Wayland activation token. What is
// started for it gets DESKTOP_STARTUP_ID ending in "_TIME<timestamp>" for a timestamp, and
// XDG_ACTIVATION_TOKEN for a token, in place of any the service was started with.
struct Activation {
    uint timestamp = 0;
    QString token;
};

// What the service does for both interfaces: it finds titles, opens them as the window's OK
// does, and tells the user where one cannot open. The bus's context of the call being answered
// is its own (QDBusContext), for its adaptors.
class SearchService : public QObject, public QDBusContext
{
    Q_OBJECT
public:
    // `hintro` is the program that opens the window and shows a refusal in its box where no
    // notification service answers; the service ends after `idleMs` without a call. Viewers
    // are started as setHostSystem() was told.
    SearchService(const QString &hintro, const HostSystem &host, int idleMs);

    // Serves its object and takes its bus name on `bus`; "" when done, else why not.
    QString serve(const QDBusConnection &bus);
    // Each call from the bus holds off the idle end, and says what it asks; false where that is
    // beyond the bounds above, and then the call has been answered with the error.
    bool called(const QStringList &ids = {}, const QStringList &terms = {}, qsizetype longestTerm = kLongestTerm);
    void tornDown();                      // the runner's session is over: holds off nothing
    // The titles and the documents' lines found for what was typed, best first, as result ids;
    // what each id's meta and match show comes from the last search that found it.
    QStringList finding(const QStringList &typed);
    QStringList narrowing(const QStringList &previousIds, const QStringList &typed);
    // The line the last search found in the document of a result, as shown and whole; none
    // where it found the result by its title's words.
    std::optional<ContentSearch::Shown> lineFound(const QString &id) const;
    bool isWholeTitle(const QString &typed, qsizetype position) const;
    const OfferedTitle *titleOf(const QString &id) const;
    bool documentPresent(const OfferedTitle &title) const;
    // The title's document as hintro --list finds it: present, missing, or refused with the words why.
    DocumentFile documentOf(const OfferedTitle &title) const;
    QString description(const OfferedTitle &title) const;   // its system, and whether it is installed
    void open(const OfferedTitle &title, const Activation &activation);
    void openVocabulary(const Activation &activation);
    void startWindow(const QStringList &terms, const Activation &activation);
    // KRunner's token for the next Run, which takes it; a token that is no printable ASCII,
    // or longer than any desktop gives, is not kept.
    void keepActivationToken(const QString &token);
    Activation runnerActivation();

private:
    void tell(const QString &id, const QString &refusal, const Activation &activation);
    QStringList idsOf(const QList<HintFound> &found, const QStringList &typed);
    std::optional<QByteArray> installedFile(qsizetype title) const;
    QList<DocumentFile> files(const QList<qsizetype> &positions) const;
    void start(const QStringList &arguments, const Activation &activation);
    QList<QByteArray> noticeOf(const Activation &activation);
    void idleOver();
    void end();
    QList<bool> installed(const QList<qsizetype> &positions) const;
    QString m_hintro;
    HostSystem m_host;
    HintSearch m_search;
    QHash<QString, HintFound> m_hits;     // by result id, what the last search found in the documents
    QStringList m_typed;                  // what it was asked
    bool m_indexing = false;              // the documents it read are to be indexed
    mutable QHash<QString, ContentSearch::Shown> m_lines;   // the lines of those shown so far
    mutable QHash<qsizetype, DocumentFile> m_installed;     // by title, as checked within the last second
    mutable QElapsedTimer m_installedAge;
    QDBusConnection m_bus { QString() };
    QTimer m_idle;
    bool m_nameGiven = false;             // the bus name is given up: the service is ending
    bool m_answered = false;              // a call other than the runner's Teardown has come
    Notifier m_notifier;
    QString m_runnerToken;
    int m_starts = 0;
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
    void Teardown();
    QList<RunnerAction> Actions();
    QList<RunnerMatch> Match(const QString &query);
    void Run(const QString &matchId, const QString &actionId);
    void SetActivationToken(const QString &token);

private:
    SearchService *m_service;
};

// The types above made known to the bus; once, before the service is registered.
void registerSearchTypes();

