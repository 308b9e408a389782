// The search service's calls: every argument comes from the bus, so unknown ids and odd terms find nothing.
#include "provider.h"

#include "identity.h"
#include "internal/spawn.h"
#include "outsidetext.h"
#include "process.h"
#include "titlesearch.h"

#include <QCoreApplication>
#include <QFile>
#include <QDBusMetaType>
#include <algorithm>
#include <cstdio>

namespace {
constexpr char kIcon[] = "hintro";         // the program's icon, as its desktop entry names it

// The runner's kinds of match: one that is the whole title, or one of several possible.
constexpr int kExactMatch = 100;
constexpr int kPossibleMatch = 30;
} // namespace

SearchService::SearchService(const QString &hintro, const HostSystem &host, int idleMs)
    : m_hintro(hintro), m_host(host), m_drive(host.drive), m_titleWords(wordsOfTitles(offeredTitles())),
      m_notifier(QLatin1String(identity::kName), QLatin1String(kIcon), QLatin1String(identity::kDesktopFileName))
{
    setHostSystem(host);
    // The service stays while it waits for the notification service's answer.
    connect(&m_notifier, &Notifier::asking, this, &SearchService::called);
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
    return documentFiles(m_drive, { commandLineOf(title.key) }).first().present;
}

// The title's own row of the document table, checked and started as the window's OK does it.
void SearchService::open(const OfferedTitle &title, const Activation &activation)
{
    const Started started = tryStart(commandLineOf(title.key), noticeOf(activation));
    if (started.task)
        return;
    std::fprintf(stderr, "hintro-search-provider: %s\n", qPrintable(started.refusal));
    tell(title, started.refusal, activation);
}

// The refusal as the window's box words it; for a document that is not there, also the DOS
// document and the folder it goes into, as hintro --list names them. Where no notification
// service answers, hintro shows the title's refusal in its own box.
void SearchService::tell(const OfferedTitle &title, const QString &refusal, const Activation &activation)
{
    QString body = refusal;
    const QString commandLine = commandLineOf(title.key);
    const DocumentFile file = documentFiles(m_drive, { commandLine }).first();
    if (!file.present && !file.path.isEmpty()) {
        const QByteArray folder = file.path.left(file.path.lastIndexOf('/'));
        body += QStringLiteral(" Its document %1 goes into the folder %2.")
                    .arg(commandLine.section(QLatin1Char(' '), 1), outsideText(folder));
    }
    const QString id = resultId(title);
    m_notifier.notify(shownTitle(title) + QStringLiteral(" (") + title.system + QLatin1Char(')'), body,
                      [this, id, activation] { start({ QStringLiteral("--open-id"), id }, activation); });
}

namespace {
// What of the shell's terms the window is handed: more than any title has words, and longer
// than any title.
constexpr qsizetype kMostTerms = 16;
constexpr qsizetype kMostTermLength = 200;
} // namespace

// The window, started as the desktop's own launch would; the terms are never options to it.
void SearchService::startWindow(const QStringList &terms, const Activation &activation)
{
    QStringList arguments;
    for (const QString &term : terms.mid(0, kMostTerms))
        if (!term.isEmpty())
            arguments.append(term.left(kMostTermLength));
    if (!arguments.isEmpty())
        arguments = QStringList { QStringLiteral("--find"), QStringLiteral("--") } + arguments;
    start(arguments, activation);
}

// What goes wrong is said on stderr, which the session keeps in its log.
void SearchService::start(const QStringList &arguments, const Activation &activation)
{
    QList<QByteArray> bytes;
    for (const QString &argument : arguments)
        bytes.append(argument.toUtf8());
    QList<QByteArray> environment = m_host.environment;
    for (const QByteArray &variable : noticeOf(activation)) {
        const qsizetype equals = variable.indexOf('=');
        environment = process::withVariable(environment, variable.left(equals), variable.mid(equals + 1));
    }
    const Spawned spawned = spawnDetached(QFile::encodeName(m_hintro), bytes, environment, m_host.childSetUp);
    if (!spawned.pid)
        std::fprintf(stderr, "hintro-search-provider: cannot start %s: %s\n", qPrintable(outsideText(m_hintro)),
                     qPrintable(spawned.error));
}

namespace {
// The start-up notice's variables; `sequence` tells this start's notice from the service's others.
QList<QByteArray> startupNotice(const Activation &activation, qint64 pid, int sequence)
{
    QList<QByteArray> notice;
    if (activation.timestamp != 0)
        notice.append("DESKTOP_STARTUP_ID=hintro-search-provider-" + QByteArray::number(pid) + '-'
                      + QByteArray::number(sequence) + "_TIME" + QByteArray::number(activation.timestamp));
    if (!activation.token.isEmpty())
        notice.append("XDG_ACTIVATION_TOKEN=" + activation.token.toLatin1());
    return notice;
}
} // namespace

QList<QByteArray> SearchService::noticeOf(const Activation &activation)
{
    return startupNotice(activation, QCoreApplication::applicationPid(), ++m_starts);
}

namespace {
// Longer than any token a desktop hands out (KWin's are 36 characters).
constexpr qsizetype kMostTokenLength = 256;
} // namespace

void SearchService::keepActivationToken(const QString &token)
{
    const bool printable = std::all_of(token.begin(), token.end(),
                                       [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
    m_runnerToken = printable && token.size() <= kMostTokenLength ? token : QString();
}

Activation SearchService::runnerActivation()
{
    return { 0, std::exchange(m_runnerToken, QString()) };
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

void ShellSearchProvider::ActivateResult(const QString &identifier, const QStringList &, uint timestamp)
{
    m_service->called();
    if (const OfferedTitle *title = m_service->titleOf(identifier))
        m_service->open(*title, { timestamp, {} });
}

// The terms go to the window as the shell typed them; hintro bounds what it reads of them.
void ShellSearchProvider::LaunchSearch(const QStringList &terms, uint timestamp)
{
    m_service->called();
    m_service->startWindow(terms, { timestamp, {} });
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
    const Activation activation = m_service->runnerActivation();
    if (!actionId.isEmpty())
        return;
    if (const OfferedTitle *title = m_service->titleOf(matchId))
        m_service->open(*title, activation);
}

// On Wayland the runner hands over the token for the window a Run that follows opens.
void RunnerProvider::SetActivationToken(const QString &token)
{
    m_service->called();
    m_service->keepActivationToken(token);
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
