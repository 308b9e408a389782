// The search service's calls: every argument comes from the bus, so unknown ids and odd terms find nothing.
#include "provider.h"

#include "streams.h"
#include "titlesearch.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QHash>
#include <QProcess>
#include <algorithm>

namespace {
constexpr const auto &kIcon = desktopnames::kIcon;   // the program's icon, as its desktop entry names it

// The runner's kinds of match: one that is the whole title, or one of several possible.
constexpr int kExactMatch = 100;
constexpr int kPossibleMatch = 30;
} // namespace

SearchService::SearchService(const QString &hintro, const DriveFolder &drive, int idleMs)
    : m_hintro(hintro), m_drive(drive), m_titleWords(wordsOfTitles(offeredTitles()))
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleMs);
    connect(&m_idle, &QTimer::timeout, this, &SearchService::idleOver);
    m_idle.start();
}

QString SearchService::serve(const QDBusConnection &bus)
{
    m_bus = bus;
    const QString name = QLatin1String(kServiceName);
    if (!m_bus.registerObject(QLatin1String(kObjectPath), this, QDBusConnection::ExportAdaptors))
        return QStringLiteral("cannot serve %1 on the session bus: another object of this process is there")
            .arg(QLatin1String(kObjectPath));
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> taken = m_bus.interface()->registerService(
        name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!taken.isValid())
        return QStringLiteral("cannot take %1 on the session bus: %2").arg(name, taken.error().message());
    if (taken.value() != QDBusConnectionInterface::ServiceRegistered) {
        const QDBusReply<uint> holder = m_bus.interface()->servicePid(name);
        return QStringLiteral("cannot take %1 on the session bus: another process holds it%2")
            .arg(name, holder.isValid() ? QStringLiteral(" (process %1)").arg(holder.value()) : QString());
    }
    return QString();
}

bool SearchService::called(const QStringList &ids, const QStringList &terms, qsizetype longestTerm)
{
    m_answered = true;
    m_idle.start();
    const auto longerThan = [](const QStringList &texts, qsizetype most) {
        return std::any_of(texts.cbegin(), texts.cend(), [most](const QString &text) { return text.size() > most; });
    };
    QString beyond;
    if (ids.size() > kMostIds)
        beyond = QStringLiteral("at most %1 ids in one call").arg(kMostIds);
    else if (longerThan(ids, kLongestId))
        beyond = QStringLiteral("an id of at most %1 characters").arg(kLongestId);
    else if (terms.size() > kMostTerms)
        beyond = QStringLiteral("at most %1 terms in one call").arg(kMostTerms);
    else if (longerThan(terms, longestTerm))
        beyond = QStringLiteral("a term of at most %1 characters").arg(longestTerm);
    if (beyond.isEmpty())
        return true;
    sendErrorReply(QDBusError::LimitsExceeded, QStringLiteral("the search service answers ") + beyond);
    return false;
}

// The end loses no call. The name goes first: from then on the bus starts a new service for a
// call to it, and what it sent here before is queued here and answered. A client that learnt
// this process's own address from the name (as GDBusProxy does) may still call it until it hears
// that the name has moved, so the service ends only once no call has come for a short while more.
void SearchService::idleOver()
{
    if (m_nameGiven) {
        QMetaObject::invokeMethod(this, &SearchService::end, Qt::QueuedConnection);   // after what is queued
        return;
    }
    m_nameGiven = true;
    m_bus.unregisterService(QLatin1String(kServiceName));
    m_idle.setInterval(std::min(m_idle.interval(), 500));
    m_idle.start();
}

void SearchService::end()
{
    // A round trip to the bus: the answers sent before it have reached the bus when it returns,
    // and the bus delivers them though this process is gone.
    m_bus.interface()->isServiceRegistered(QLatin1String(kServiceName));
    QCoreApplication::quit();
}

// The runner sends Teardown after each of its sessions, also when this service has ended since
// and the bus starts it again just for that: then it ends at once, as when idle.
void SearchService::tornDown()
{
    if (!m_answered)
        QMetaObject::invokeMethod(this, &SearchService::idleOver, Qt::QueuedConnection);
}

QList<qsizetype> SearchService::matching(const QStringList &typed) const
{
    return titlesFound(searchWords(typed), m_titleWords);
}

QList<qsizetype> SearchService::narrow(const QStringList &previousIds, const QStringList &typed) const
{
    QList<qsizetype> among;
    for (const QString &id : previousIds)
        if (const std::optional<qsizetype> position = titleOfResult(id, offeredTitles()))
            among.append(*position);
    return titlesFound(searchWords(typed), m_titleWords, among);
}

const OfferedTitle *SearchService::titleOf(const QString &id) const
{
    const std::optional<qsizetype> position = titleOfResult(id, offeredTitles());
    return position ? &offeredTitles()[*position] : nullptr;
}

// Present exactly where hintro --list says so: the same checks as the start makes.
bool SearchService::documentPresent(const OfferedTitle &title) const
{
    return documentOf(title).presence == DocumentFile::Present;
}

DocumentFile SearchService::documentOf(const OfferedTitle &title) const
{
    const Document &row = *::documentOf(title.key);
    return documentFile(m_drive, { QLatin1String(row.program), QLatin1String(row.path) });
}

QString SearchService::description(const OfferedTitle &title) const
{
    return documentPresent(title) ? title.system : title.system + QStringLiteral(" \u2014 no document installed");
}

// hintro --open does the look-up, the checks and the viewer's start exactly as the window does.
void SearchService::open(const OfferedTitle &title) const
{
    start({ QStringLiteral("--open"), title.key, QStringLiteral("--system"), title.system });
}

void SearchService::startWindow() const
{
    start({});
}

// What goes wrong is said on stderr, which the session keeps in its log.
void SearchService::start(const QStringList &arguments) const
{
    QProcess process;
    process.setProgram(m_hintro);
    process.setArguments(arguments);
    if (!process.startDetached())
        complain(QStringLiteral("cannot start %1: %2"), { m_hintro, process.errorString() });
}

namespace {
QStringList idsOf(const QList<qsizetype> &positions)
{
    QStringList ids;
    for (qsizetype position : positions)
        ids.append(resultId(offeredTitles()[position]));
    return ids;
}
} // namespace

ShellSearchProvider::ShellSearchProvider(SearchService *service)
    : QDBusAbstractAdaptor(service), m_service(service)
{
}

QStringList ShellSearchProvider::GetInitialResultSet(const QStringList &terms)
{
    if (!m_service->called({}, terms))
        return {};
    return idsOf(m_service->matching(terms));
}

QStringList ShellSearchProvider::GetSubsearchResultSet(const QStringList &previous_results, const QStringList &terms)
{
    if (!m_service->called(previous_results, terms))
        return {};
    return idsOf(m_service->narrow(previous_results, terms));
}

// One meta for each id asked, in the order asked: the shell pairs them by position, and blanks
// the provider's whole section where the counts differ. Each id asked is looked up once.
QList<QVariantMap> ShellSearchProvider::GetResultMetas(const QStringList &identifiers)
{
    if (!m_service->called(identifiers))
        return {};
    QHash<QString, QVariantMap> metaOf;
    QList<QVariantMap> metas;
    metas.reserve(identifiers.size());
    for (const QString &id : identifiers) {
        if (const auto known = metaOf.constFind(id); known != metaOf.cend()) {
            metas.append(*known);
            continue;
        }
        QVariantMap meta { { QStringLiteral("id"), id },
                           { QStringLiteral("name"), QStringLiteral("Unknown title") },   // no result of this service
                           { QStringLiteral("gicon"), QLatin1String(kIcon) } };
        if (const OfferedTitle *title = m_service->titleOf(id)) {
            meta.insert(QStringLiteral("name"), shownTitle(*title));
            meta.insert(QStringLiteral("description"), m_service->description(*title));
        }
        metas.append(metaOf[id] = meta);
    }
    return metas;
}

void ShellSearchProvider::ActivateResult(const QString &identifier, const QStringList &terms, uint)
{
    if (!m_service->called({ identifier }, terms))
        return;
    if (const OfferedTitle *title = m_service->titleOf(identifier))
        m_service->open(*title);
}

void ShellSearchProvider::LaunchSearch(const QStringList &terms, uint)
{
    if (!m_service->called({}, terms))
        return;
    m_service->startWindow();
}

RunnerProvider::RunnerProvider(SearchService *service)
    : QDBusAbstractAdaptor(service), m_service(service)
{
}

// The end of a query session: the service keeps nothing of one, so there is nothing to clear.
void RunnerProvider::Teardown()
{
    m_service->tornDown();
}

QList<RunnerAction> RunnerProvider::Actions()
{
    m_service->called();
    return {};
}

QList<RunnerMatch> RunnerProvider::Match(const QString &query)
{
    if (!m_service->called({}, { query }, kLongestQuery))
        return {};
    const QList<qsizetype> found = m_service->matching({ query });
    const QStringList typed = searchWords({ query });
    QList<RunnerMatch> matches;
    for (qsizetype i = 0; i < found.size(); ++i) {
        const OfferedTitle &title = offeredTitles()[found[i]];
        const bool whole = searchWords({ title.key }) == typed;
        matches.append({ resultId(title), shownTitle(title), QLatin1String(kIcon),
                         whole ? kExactMatch : kPossibleMatch, 1.0 - double(i) / double(found.size()),
                         { { QStringLiteral("subtext"), m_service->description(title) } } });
    }
    return matches;
}

// The runner's default action has no id; this service offers no other.
void RunnerProvider::Run(const QString &matchId, const QString &actionId)
{
    if (!m_service->called({ matchId, actionId }))
        return;
    if (!actionId.isEmpty())
        return;
    if (const OfferedTitle *title = m_service->titleOf(matchId))
        m_service->open(*title);
}

QDBusArgument &operator<<(QDBusArgument &argument, const RunnerMatch &match)
{
    argument.beginStructure();
    argument << match.id << match.text << match.iconName << match.type << match.relevance << match.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, RunnerMatch &match)
{
    argument.beginStructure();
    argument >> match.id >> match.text >> match.iconName >> match.type >> match.relevance >> match.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const RunnerAction &action)
{
    argument.beginStructure();
    argument << action.id << action.text << action.iconName;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, RunnerAction &action)
{
    argument.beginStructure();
    argument >> action.id >> action.text >> action.iconName;
    argument.endStructure();
    return argument;
}

void registerSearchTypes()
{
    qDBusRegisterMetaType<RunnerMatch>();
    qDBusRegisterMetaType<QList<RunnerMatch>>();
    qDBusRegisterMetaType<RunnerAction>();
    qDBusRegisterMetaType<QList<RunnerAction>>();
    qDBusRegisterMetaType<QList<QVariantMap>>();
}
