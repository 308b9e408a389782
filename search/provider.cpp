// The search service's calls: every argument comes from the bus, so unknown ids and odd terms find nothing.
#include "provider.h"

#include "identity.h"
#include "outsidetext.h"
#include "internal/spawn.h"
#include "process.h"
#include "streams.h"
#include "titlesearch.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QFile>
#include <QHash>
#include <algorithm>

namespace {
constexpr const auto &kIcon = desktopnames::kIcon;   // the program's icon, as its desktop entry names it

// The runner's kinds of match: one that is the whole title, or one of several possible.
constexpr int kExactMatch = 100;
constexpr int kPossibleMatch = 30;

constexpr qint64 kInstalledForMs = 1000;   // how long the search's order trusts a presence checked
} // namespace

SearchService::SearchService(const QString &hintro, const HostSystem &host, int idleMs)
    : m_hintro(hintro), m_host(host), m_search(offeredTitles(), kInstalledForMs),
      m_notifier(QLatin1String(identity::kName), QLatin1String(kIcon), QLatin1String(identity::kDesktopFileName))
{
    setHostSystem(host);
    // The service stays while it waits for the notification service's answer.
    connect(&m_notifier, &Notifier::asking, this, [this] { m_idle.start(); });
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

QStringList SearchService::finding(const QStringList &typed)
{
    const QList<HintFound> found = m_search.found(
        typed, [this](const QList<qsizetype> &positions) { return installed(positions); },
        [this](qsizetype title) { return installedFile(title); });
    return idsOf(found, typed);
}

QStringList SearchService::narrowing(const QStringList &previousIds, const QStringList &typed)
{
    QList<qsizetype> among;
    for (const QString &id : previousIds) {
        if (id == QLatin1String(kVocabularyId))
            among.append(HintFound::kVocabulary);
        else if (const std::optional<qsizetype> position = titleOfResult(id, offeredTitles()))
            among.append(*position);
    }
    const QList<HintFound> found = m_search.narrowed(
        among, typed, [this](const QList<qsizetype> &positions) { return installed(positions); },
        [this](qsizetype title) { return installedFile(title); });
    return idsOf(found, typed);
}

// The ids of what was found, and the line each found in a document, kept for its meta.
QStringList SearchService::idsOf(const QList<HintFound> &found, const QStringList &typed)
{
    // The documents this search read are indexed once its answer has gone out.
    if (m_search.indexPending() && !m_indexing) {
        m_indexing = true;
        QTimer::singleShot(0, this, [this] {
            m_indexing = false;
            m_search.indexRead();
        });
    }
    m_hits.clear();
    m_lines.clear();
    m_typed = typed;
    QStringList ids;
    for (const HintFound &one : found) {
        const QString id = one.title == HintFound::kVocabulary ? QLatin1String(kVocabularyId)
                                                                : resultId(offeredTitles()[one.title]);
        if (one.hit)
            m_hits.insert(id, one);
        ids.append(id);
    }
    return ids;
}

// Read from the document when a meta or a match shows it, and only then: the shell asks for the
// few it shows.
std::optional<ContentSearch::Shown> SearchService::lineFound(const QString &id) const
{
    const auto hit = m_hits.constFind(id);
    if (hit == m_hits.cend())
        return std::nullopt;
    auto shown = m_lines.find(id);
    if (shown == m_lines.end())
        shown = m_lines.insert(id, m_search.shown(*hit, m_typed));
    return *shown;
}

// The file of a title's document (the vocabulary's for kVocabulary) where it is installed.
std::optional<QByteArray> SearchService::installedFile(qsizetype title) const
{
    if (!m_installedAge.isValid() || m_installedAge.hasExpired(kInstalledForMs) || !m_installed.contains(title)) {
        // Every document at once: the search reads them all in turn.
        QList<qsizetype> all{ HintFound::kVocabulary };
        for (qsizetype position = 0; position < offeredTitles().size(); ++position)
            all.append(position);
        files(all);
    }
    const DocumentFile file = files({ title }).first();
    return file.presence == DocumentFile::Present ? std::optional(file.path) : std::nullopt;
}

bool SearchService::isWholeTitle(const QString &typed, qsizetype position) const
{
    return m_search.titles().isWholeTitle({ typed }, position);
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
    return documentFile(m_host.drive, { QLatin1String(row.program), QLatin1String(row.path) });
}

// What the search ranks by and reads: the documents of the titles asked (the vocabulary's for
// kVocabulary), checked together, and again once a second has passed, so that a query typed
// letter by letter checks each but once or so.
QList<DocumentFile> SearchService::files(const QList<qsizetype> &positions) const
{
    if (!m_installedAge.isValid() || m_installedAge.hasExpired(kInstalledForMs)) {
        m_installed.clear();
        m_installedAge.start();
    }
    QList<qsizetype> unknown;
    QList<NamedDocument> documents;
    for (qsizetype position : positions)
        if (!m_installed.contains(position) && !unknown.contains(position)) {
            const Document &row = position == HintFound::kVocabulary ? vocabulary() : *::documentOf(offeredTitles()[position].key);
            unknown.append(position);
            documents.append({ QLatin1String(row.program), QLatin1String(row.path) });
        }
    if (!unknown.isEmpty()) {
        const QList<DocumentFile> checked = documentFiles(m_host.drive, documents);
        for (qsizetype i = 0; i < unknown.size(); ++i)
            m_installed.insert(unknown[i], checked[i]);
    }
    QList<DocumentFile> found;
    for (qsizetype position : positions)
        found.append(m_installed.value(position));
    return found;
}

QList<bool> SearchService::installed(const QList<qsizetype> &positions) const
{
    QList<bool> present;
    for (const DocumentFile &file : files(positions))
        present.append(file.presence == DocumentFile::Present);
    return present;
}

QString SearchService::description(const OfferedTitle &title) const
{
    // A document that is there but may not be opened (a folder on the way the user may not
    // enter, a link out of the drive folder) says why, as the window's box would.
    const DocumentFile file = documentOf(title);
    if (file.presence == DocumentFile::Refused)
        return title.system + QStringLiteral(" \u2014 ") + file.refusal;
    return file.presence == DocumentFile::Present ? title.system : title.system + QStringLiteral(" \u2014 no document installed");
}

// The title's own row of the document table, checked and started as the window's OK does it.
void SearchService::open(const OfferedTitle &title, const Activation &activation)
{
    const Started started = tryStart(commandLineOf(title.key), noticeOf(activation));
    if (started.task)
        return;
    complain(started.refusal);
    tell(resultId(title), started.refusal, activation);
}

// The vocabulary, as the book opens it.
void SearchService::openVocabulary(const Activation &activation)
{
    const Started started = tryStart(vocabularyCommandLine(), noticeOf(activation));
    if (started.task)
        return;
    complain(started.refusal);
    tell(QLatin1String(kVocabularyId), started.refusal, activation);
}

// The refusal as the window's box words it; for a document that is not there, also the DOS
// document and the folder it goes into, as hintro --list names them. Where no notification
// service answers, hintro shows the title's refusal in its own box.
void SearchService::tell(const QString &id, const QString &refusal, const Activation &activation)
{
    const OfferedTitle *title = titleOf(id);
    const Document &row = title ? *::documentOf(title->key) : vocabulary();
    QString body = refusal;
    const DocumentFile file = documentFile(m_host.drive, { QLatin1String(row.program), QLatin1String(row.path) });
    if (file.presence == DocumentFile::Missing && !file.path.isEmpty()) {
        const QByteArray folder = file.path.left(file.path.lastIndexOf('/'));
        body += QStringLiteral(" Its document %1 goes into the folder %2.")
                    .arg(QLatin1String(row.path), outsideText(folder));
    }
    const QString summary = title ? shownTitle(*title) + QStringLiteral(" (") + title->system + QLatin1Char(')')
                                  : QStringLiteral("Vocabulary");
    m_notifier.notify(summary, body,
                      [this, id, activation] { start({ QStringLiteral("--open-id"), id }, activation); });
}

namespace {
// What of the shell's terms the window is handed: more than any title has words, and longer
// than any title.
constexpr qsizetype kMostWindowTerms = 16;
constexpr qsizetype kLongestWindowTerm = 200;
} // namespace

// The window, started as the desktop's own launch would; the terms are never options to it.
void SearchService::startWindow(const QStringList &terms, const Activation &activation)
{
    QStringList arguments;
    for (const QString &term : terms.mid(0, kMostWindowTerms))
        if (!term.isEmpty())
            arguments.append(term.left(kLongestWindowTerm));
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
        complain(QStringLiteral("cannot start %1: %2"), { m_hintro, spawned.error });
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


ShellSearchProvider::ShellSearchProvider(SearchService *service)
    : QDBusAbstractAdaptor(service), m_service(service)
{
}

QStringList ShellSearchProvider::GetInitialResultSet(const QStringList &terms)
{
    if (!m_service->called({}, terms))
        return {};
    return m_service->finding(terms);
}

QStringList ShellSearchProvider::GetSubsearchResultSet(const QStringList &previous_results, const QStringList &terms)
{
    if (!m_service->called(previous_results, terms))
        return {};
    return m_service->narrowing(previous_results, terms);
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
        const OfferedTitle *title = m_service->titleOf(id);
        if (title) {
            meta.insert(QStringLiteral("name"), shownTitle(*title));
            meta.insert(QStringLiteral("description"), m_service->description(*title));
        } else if (id == QLatin1String(kVocabularyId)) {
            meta.insert(QStringLiteral("name"), QStringLiteral("Vocabulary"));
        }
        // Found in the document: the line it was found on, and that line to copy, so that the
        // user can find it in the viewer.
        if (const std::optional<ContentSearch::Shown> line = m_service->lineFound(id); line && (title || id == QLatin1String(kVocabularyId))) {
            meta.insert(QStringLiteral("description"), (title ? title->system : QStringLiteral("Vocabulary"))
                                                           + QStringLiteral(" \u2014 ") + line->line);
            meta.insert(QStringLiteral("clipboardText"), line->whole);
        }
        metas.append(metaOf[id] = meta);
    }
    return metas;
}

void ShellSearchProvider::ActivateResult(const QString &identifier, const QStringList &terms, uint timestamp)
{
    if (!m_service->called({ identifier }, terms))
        return;
    if (const OfferedTitle *title = m_service->titleOf(identifier))
        m_service->open(*title, { timestamp, {} });
    else if (identifier == QLatin1String(kVocabularyId))
        m_service->openVocabulary({ timestamp, {} });
}

// The terms go to the window as the shell typed them; hintro bounds what it reads of them.
void ShellSearchProvider::LaunchSearch(const QStringList &terms, uint timestamp)
{
    if (!m_service->called({}, terms))
        return;
    m_service->startWindow(terms, { timestamp, {} });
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
    // Titles in the upper half of the relevance, lines of the documents below every title.
    const QStringList found = m_service->finding({ query });
    QList<RunnerMatch> matches;
    for (qsizetype i = 0; i < found.size(); ++i) {
        const OfferedTitle *title = m_service->titleOf(found[i]);
        const std::optional<ContentSearch::Shown> line = m_service->lineFound(found[i]);
        const QString name = title ? shownTitle(*title) : QStringLiteral("Vocabulary");
        const QString system = title ? title->system : QStringLiteral("Vocabulary");
        const double rank = 1.0 - 0.5 * double(i) / double(found.size());
        if (line) {
            matches.append({ found[i], name, QLatin1String(kIcon), kPossibleMatch, rank / 2,
                             { { QStringLiteral("subtext"), system + QStringLiteral(" \u2014 ") + line->line } } });
            continue;
        }
        const qsizetype position = title - offeredTitles().constData();
        const bool whole = m_service->isWholeTitle(query, position);
        matches.append({ found[i], name, QLatin1String(kIcon), whole ? kExactMatch : kPossibleMatch, rank,
                         { { QStringLiteral("subtext"), m_service->description(*title) } } });
    }
    return matches;
}

// The runner's default action has no id; this service offers no other.
void RunnerProvider::Run(const QString &matchId, const QString &actionId)
{
    if (!m_service->called({ matchId, actionId }))
        return;
    const Activation activation = m_service->runnerActivation();
    if (!actionId.isEmpty())
        return;
    if (const OfferedTitle *title = m_service->titleOf(matchId))
        m_service->open(*title, activation);
    else if (matchId == QLatin1String(kVocabularyId))
        m_service->openVocabulary(activation);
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
