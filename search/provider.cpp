// The search service's calls: every argument comes from the bus, so unknown ids and odd terms find nothing.
#include "provider.h"

#include "streams.h"
#include "titlesearch.h"

#include <QCoreApplication>
#include <QDBusMetaType>
#include <QProcess>

namespace {
constexpr char kIcon[] = "hintro";         // the program's icon, as its desktop entry names it

// The runner's kinds of match: one that is the whole title, or one of several possible.
constexpr int kExactMatch = 100;
constexpr int kPossibleMatch = 30;
} // namespace

SearchService::SearchService(const QString &hintro, const DriveFolder &drive, int idleMs)
    : m_hintro(hintro), m_drive(drive), m_titleWords(wordsOfTitles(offeredTitles()))
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleMs);
    connect(&m_idle, &QTimer::timeout, QCoreApplication::instance(), &QCoreApplication::quit);
    m_idle.start();
}

void SearchService::called()
{
    m_idle.start();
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
    if (!QProcess::startDetached(m_hintro, arguments))
        complain(QStringLiteral("cannot start %1"), { m_hintro });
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
    m_service->called();
    return idsOf(m_service->matching(terms));
}

QStringList ShellSearchProvider::GetSubsearchResultSet(const QStringList &previous_results, const QStringList &terms)
{
    m_service->called();
    return idsOf(m_service->narrow(previous_results, terms));
}

QList<QVariantMap> ShellSearchProvider::GetResultMetas(const QStringList &identifiers)
{
    m_service->called();
    QList<QVariantMap> metas;
    for (const QString &id : identifiers) {
        const OfferedTitle *title = m_service->titleOf(id);
        if (!title)
            continue;
        const QString description = m_service->documentPresent(*title)
            ? title->system
            : title->system + QStringLiteral(" \u2014 no document installed");
        metas.append({ { QStringLiteral("id"), id },
                       { QStringLiteral("name"), shownTitle(*title) },
                       { QStringLiteral("description"), description },
                       { QStringLiteral("gicon"), QLatin1String(kIcon) } });
    }
    return metas;
}

void ShellSearchProvider::ActivateResult(const QString &identifier, const QStringList &, uint)
{
    m_service->called();
    if (const OfferedTitle *title = m_service->titleOf(identifier))
        m_service->open(*title);
}

void ShellSearchProvider::LaunchSearch(const QStringList &, uint)
{
    m_service->called();
    m_service->startWindow();
}

RunnerProvider::RunnerProvider(SearchService *service)
    : QDBusAbstractAdaptor(service), m_service(service)
{
}

QList<RunnerAction> RunnerProvider::Actions()
{
    m_service->called();
    return {};
}

QList<RunnerMatch> RunnerProvider::Match(const QString &query)
{
    m_service->called();
    const QList<qsizetype> found = m_service->matching({ query });
    const QStringList typed = searchWords({ query });
    QList<RunnerMatch> matches;
    for (qsizetype i = 0; i < found.size(); ++i) {
        const OfferedTitle &title = offeredTitles()[found[i]];
        const bool whole = searchWords({ title.key }) == typed;
        matches.append({ resultId(title), shownTitle(title), QLatin1String(kIcon),
                         whole ? kExactMatch : kPossibleMatch, 1.0 - double(i) / double(found.size()),
                         { { QStringLiteral("subtext"), title.system } } });
    }
    return matches;
}

// The runner's default action has no id; this service offers no other.
void RunnerProvider::Run(const QString &matchId, const QString &actionId)
{
    m_service->called();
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
