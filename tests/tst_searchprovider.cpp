// The desktop's search from outside: the installed service on a private session bus, started
// by its first call, asked as the shell's search and the runner ask it, with what opens.
#include "outside.h"
#include "privatebus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace {
constexpr char kService[] = "org.quindral.hintro.SearchProvider";
constexpr char kPath[] = "/org/quindral/hintro/SearchProvider";
constexpr char kShell[] = "org.gnome.Shell.SearchProvider2";
constexpr char kRunner[] = "org.kde.krunner1";

// A prefix with the build installed into it, as cmake --install puts it there.
struct Installed {
    QTemporaryDir dir;
    QString prefix() const { return dir.filePath(QStringLiteral("usr")); }
    QString install() const
    {
        const ChildRun run = runChild(QStringLiteral(CMAKE_COMMAND),
                                      { QStringLiteral("--install"), QStringLiteral(BUILD_DIR),
                                        QStringLiteral("--prefix"), prefix() }, userEnvironment(), 60000);
        return run.status == 0 ? QString() : QStringLiteral("cmake --install failed: ") + run.errors;
    }
};

struct RunnerMatch {
    QString id, text, icon;
    int type = 0;
    double relevance = 0;
    QVariantMap properties;
};

QList<RunnerMatch> matchesOf(const QVariant &reply)
{
    QList<RunnerMatch> matches;
    const QDBusArgument argument = reply.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        RunnerMatch match;
        argument.beginStructure();
        argument >> match.id >> match.text >> match.icon >> match.type >> match.relevance >> match.properties;
        argument.endStructure();
        matches.append(match);
    }
    argument.endArray();
    return matches;
}

QList<QVariantMap> metasOf(const QVariant &reply)
{
    QList<QVariantMap> metas;
    reply.value<QDBusArgument>() >> metas;
    return metas;
}

QString exeOf(qint64 pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

QString mapsOf(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? QString::fromLatin1(maps.readAll()) : QString();
}

const QString kAbc = QStringLiteral("abc");
} // namespace

class tst_SearchProvider : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstCallStartsTheService();
    void initialResults_data();
    void initialResults();
    void subsearchNarrows_data();
    void subsearchNarrows();
    void resultMetas_data();
    void resultMetas();
    void activateAndLaunch();
    void badInput_data();
    void badInput();
    void runner();
    void endsWhenIdleAndStartsAgain();
    void endsWithItsBus();
    void opensTheDocumentThroughHintro();
    void startedWithNoBus_data();
    void startedWithNoBus();

private:
    // The child's surroundings, a display that notes its clients, and the bus, whose services
    // are found in `prefix` and get the child's environment.
    void startBus(const QString &prefix, const QString &idleMs = QStringLiteral("60000"));
    QDBusMessage call(const char *interface, const char *method, const QVariantList &args);
    QStringList ids(const QDBusMessage &reply) const { return reply.arguments().value(0).toStringList(); }
    qint64 servicePid() const { return m_bus->ownerPid(QLatin1String(kService)); }
    QString hintroShim() const { return m_shimmed.prefix() + QStringLiteral("/bin/hintro"); }
    // Fails naming each process that connected to the display or the Wayland socket.
    void verifyNoDisplayClient();
    // Waits until the shim standing in for hintro has been started `count` times in all.
    void waitForHintroStarts(int count);

    Installed m_real, m_shimmed;
    std::unique_ptr<ChildSetup> m_child;
    std::unique_ptr<DisplayRecorder> m_display;
    std::unique_ptr<SessionBus> m_bus;
};

void tst_SearchProvider::initTestCase()
{
    qDBusRegisterMetaType<QList<QVariantMap>>();
    for (Installed *tree : { &m_real, &m_shimmed })
        if (const QString problem = tree->install(); !problem.isEmpty())
            QFAIL(qPrintable(problem));
    // The service opens titles through the hintro of its own prefix: here a shim that notes how.
    QVERIFY(QFile::remove(hintroShim()));
    writeShimViewer(hintroShim(), ShimEnd::AtOnce);
}

void tst_SearchProvider::init()
{
    m_child = std::make_unique<ChildSetup>();
    m_display = std::make_unique<DisplayRecorder>();
    if (const QString problem = m_display->start(); !problem.isEmpty())
        QFAIL(qPrintable(problem));
    writeShimViewer(hintroShim(), ShimEnd::AtOnce);    // no notes of an earlier test
}

void tst_SearchProvider::cleanup()
{
    const qint64 service = m_bus ? servicePid() : 0;
    m_bus.reset();
    // The service ends with its bus; a test leaves no process behind.
    if (service)
        QTRY_VERIFY_WITH_TIMEOUT(!processStat(service).running(), 5000);
    m_display.reset();
    m_child.reset();
}

void tst_SearchProvider::startBus(const QString &prefix, const QString &idleMs)
{
    QProcessEnvironment &env = m_child->env;
    env.insert(QStringLiteral("XDG_DATA_DIRS"), prefix + QStringLiteral("/share"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_child->path(QStringLiteral("data")));
    env.insert(QStringLiteral("DISPLAY"), m_display->display());
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_display->waylandSocket());
    env.insert(QStringLiteral("HINTRO_SEARCH_IDLE_MS"), idleMs);
    m_bus = std::make_unique<SessionBus>();
    if (const QString problem = m_bus->start(env); !problem.isEmpty())
        QFAIL(qPrintable(problem));
}

QDBusMessage tst_SearchProvider::call(const char *interface, const char *method, const QVariantList &args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                          QLatin1String(interface), QLatin1String(method));
    message.setArguments(args);
    return m_bus->connection().call(message, QDBus::Block, 20000);
}

void tst_SearchProvider::verifyNoDisplayClient()
{
    const QStringList clients = m_display->clients();
    QVERIFY2(clients.isEmpty(), qPrintable(QStringLiteral("connected: ") + clients.join(QStringLiteral("; "))));
}

void tst_SearchProvider::waitForHintroStarts(int count)
{
    QTRY_COMPARE_WITH_TIMEOUT(shimRecord(hintroShim()).runs.size(), count, 10000);
}

void tst_SearchProvider::firstCallStartsTheService()
{
    startBus(m_real.prefix());
    QCOMPARE(servicePid(), 0);
    const QDBusMessage reply = call(kShell, "GetInitialResultSet", { QStringList { QStringLiteral("son"), QStringLiteral("cd") } });
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(ids(reply), QStringList { QStringLiteral("Sega CD/Sonic CD") });
    const qint64 service = servicePid();
    QVERIFY(service > 0);
    QCOMPARE(exeOf(service), m_real.prefix() + QStringLiteral("/libexec/hintro/hintro-search-provider"));
    // Queries load nothing of a display, and connect to none, though one is named.
    call(kShell, "GetResultMetas", { QStringList { QStringLiteral("Sega CD/Sonic CD") } });
    call(kRunner, "Match", { QStringLiteral("doom") });
    const QString maps = mapsOf(service);
    for (const char *library : { "libQt6Gui", "libxcb", "libX11", "libwayland" })
        QVERIFY2(!maps.contains(QLatin1String(library)), library);
    verifyNoDisplayClient();
}

void tst_SearchProvider::initialResults_data()
{
    QTest::addColumn<QStringList>("terms");
    QTest::addColumn<QStringList>("found");
    const auto row = [](const char *name, QStringList terms, QStringList found) {
        QTest::newRow(name) << terms << found;
    };
    row("word starts", { "son", "cd" }, { "Sega CD/Sonic CD" });
    row("every term must match", { "doom", "hell" }, { "DOS/Doom II, Hell on Earth" });
    row("case ignored, on two systems", { "DOOM" },
        { "Sega 32X/Doom ", "DOS/Doom", "DOS/Doom II, Hell on Earth" });
    row("whole words and shorter titles first", { "ecco" },
        { "Sega Genesis/Ecco the Dolphin ", "Sega CD/Ecco the Dolphin", "Sega Genesis/Ecco 2: The Tides of Time" });
    row("a title's first word first", { "son" },
        { "Sega Genesis/Chuck Rock II: Son of Chuck", "Sega Genesis/Sonic Spinball", "Sega CD/Sonic CD",
          "Sega Genesis/Sonic and Knuckles", "Sega Genesis/Sonic the Hedgehog",
          "Sega Genesis/Sonic the Hedgehog II", "Sega Genesis/Sonic the Hedgehog III" });
    row("words across punctuation", { "krusty's" }, { "Sega Genesis/Krusty's Super Fun House" });
    row("a term of two words", { "3-d" }, { "DOS/Wolfenstein 3-D" });
    row("within a word finds nothing", { "onic" }, {});
    row("a row no list offers", { "sim" }, {});
    row("the 32X's menu-only title", { "cosmic" }, { "Sega 32X/Cosmic Carnage" });
    row("Windows' menu list", { "solit" }, { "Windows/Solitaire" });
    row("other letters keep their case", { "ÉCCO" }, {});
    row("no terms", {}, {});
}

void tst_SearchProvider::initialResults()
{
    QFETCH(QStringList, terms);
    QFETCH(QStringList, found);
    startBus(m_real.prefix());
    const QDBusMessage reply = call(kShell, "GetInitialResultSet", { terms });
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(ids(reply), found);
}

void tst_SearchProvider::subsearchNarrows_data()
{
    QTest::addColumn<QStringList>("previous");
    QTest::addColumn<QStringList>("terms");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("narrowed") << QStringList { "Sega Genesis/Sonic Spinball", "Sega CD/Sonic CD" }
                              << QStringList { "sonic", "c" } << QStringList { "Sega CD/Sonic CD" };
    QTest::newRow("never widened") << QStringList { "DOS/Doom" } << QStringList { "do" } << QStringList { "DOS/Doom" };
    QTest::newRow("unknown ids dropped") << QStringList { "DOS/Doom", "DOS/Doom II", "/etc/passwd", "DOS/Doom" }
                                         << QStringList { "doom" } << QStringList { "DOS/Doom" };
}

void tst_SearchProvider::subsearchNarrows()
{
    QFETCH(QStringList, previous);
    QFETCH(QStringList, terms);
    QFETCH(QStringList, found);
    startBus(m_real.prefix());
    QCOMPARE(ids(call(kShell, "GetSubsearchResultSet", { previous, terms })), found);
}

void tst_SearchProvider::resultMetas_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("document");              // made in the drive folder; "" for none
    QTest::addColumn<QString>("linkTo");                // the document a link to this; "" for a file
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    const QString sonicCd = QStringLiteral("Sega CD/Sonic CD");
    const QString missing = QStringLiteral("Sega CD \u2014 no document installed");
    QTest::newRow("missing") << sonicCd << "" << "" << "Sonic CD" << missing;
    QTest::newRow("present") << sonicCd << "hintro/cdsonic.txt" << "" << "Sonic CD" << "Sega CD";
    QTest::newRow("other letter case") << sonicCd << "HINTRO/CdSonic.TXT" << "" << "Sonic CD" << "Sega CD";
    QTest::newRow("another title's file") << sonicCd << "hintro/sonic.txt" << "" << "Sonic CD" << missing;
    QTest::newRow("a folder") << sonicCd << "hintro/cdsonic.txt/readme" << "" << "Sonic CD" << missing;
    QTest::newRow("link inside") << sonicCd << "hintro/cdsonic.txt" << "notes/sonic.txt" << "Sonic CD" << "Sega CD";
    QTest::newRow("link outside") << sonicCd << "hintro/cdsonic.txt" << "../outside.txt" << "Sonic CD" << missing;
    QTest::newRow("trailing space not shown") << "Sega 32X/Doom " << "hintro/doom32x.txt" << "" << "Doom" << "Sega 32X";
}

void tst_SearchProvider::resultMetas()
{
    QFETCH(QString, id);
    QFETCH(QString, document);
    QFETCH(QString, linkTo);
    QFETCH(QString, name);
    QFETCH(QString, description);
    if (!document.isEmpty() && linkTo.isEmpty()) {
        m_child->addDocument(document);
    } else if (!document.isEmpty()) {
        const QString target = QDir(m_child->driveFolder()).absoluteFilePath(linkTo);
        QDir().mkpath(QFileInfo(target).path());
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("hints\n");
        file.close();
        const QString link = m_child->driveFolder() + QLatin1Char('/') + document;
        QDir().mkpath(QFileInfo(link).path());
        QVERIFY(QFile::link(target, link));
    }
    startBus(m_real.prefix());
    const QList<QVariantMap> metas = metasOf(call(kShell, "GetResultMetas", { QStringList { id } }).arguments().value(0));
    QCOMPARE(metas.size(), 1);
    QCOMPARE(metas[0].value(QStringLiteral("id")).toString(), id);
    QCOMPARE(metas[0].value(QStringLiteral("name")).toString(), name);
    QCOMPARE(metas[0].value(QStringLiteral("description")).toString(), description);
    QCOMPARE(metas[0].value(QStringLiteral("gicon")).toString(), QStringLiteral("hintro"));
}

void tst_SearchProvider::activateAndLaunch()
{
    startBus(m_shimmed.prefix());
    call(kShell, "ActivateResult", { QStringLiteral("Sega 32X/Doom "), QStringList { QStringLiteral("doom") }, 0u });
    waitForHintroStarts(1);
    QCOMPARE(shimRecord(hintroShim()).arguments,
             (QStringList { "--open", "Doom ", "--system", "Sega 32X" }));
    call(kShell, "LaunchSearch", { QStringList { QStringLiteral("doom") }, 0u });
    waitForHintroStarts(2);
    QCOMPARE(shimRecord(hintroShim()).arguments, QStringList());
}

// Each call of a row, then one that opens Sonic CD: that is the only start there is.
void tst_SearchProvider::badInput_data()
{
    QTest::addColumn<QByteArray>("interface");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<bool>("empty");
    const QString longTerm(200000, QLatin1Char('a'));
    const QString longWords = QStringLiteral("a ").repeated(100000);
    QStringList manyTerms;
    for (int i = 0; i < 5000; ++i)
        manyTerms.append(QStringLiteral("t%1").arg(i));
    const QStringList manyDooms(5000, QStringLiteral("doom"));
    const QStringList pathIds = { "/bin/sh", "../../bin/sh", "DOS/../../../bin/sh", "DOS/Doom/../../etc/passwd",
                                  "DOS/Doom ", "dos/doom", "DOS/Doom\n", "", QString(QChar(0x202e)) + "DOS/Doom" };
    // empty: the answer must be empty (any for those that find by a real title's word).
    const auto row = [](const char *name, const char *interface, const char *method, QVariantList args,
                        bool empty = true) {
        QTest::newRow(name) << QByteArray(interface) << QByteArray(method) << args << empty;
    };
    row("empty term", kShell, "GetInitialResultSet", { QStringList { "" } });
    row("200,000 characters", kShell, "GetInitialResultSet", { QStringList { longTerm } });
    row("100,000 words of one letter", kShell, "GetInitialResultSet", { QStringList { longWords } }, false);
    row("5,000 terms", kShell, "GetInitialResultSet", { manyTerms });
    row("5,000 matching terms", kShell, "GetInitialResultSet", { manyDooms }, false);
    row("subsearch of 5,000 ids", kShell, "GetSubsearchResultSet", { QStringList(5000, "DOS/Doom"), manyTerms });
    row("metas of path-like ids", kShell, "GetResultMetas", { pathIds });
    row("metas of a long id", kShell, "GetResultMetas", { QStringList { longTerm } });
    for (const QString &id : pathIds)
        QTest::newRow(qPrintable("activate " + id.toUtf8().toPercentEncoding()))
            << QByteArray(kShell) << QByteArray("ActivateResult") << QVariantList { id, QStringList(), 0u } << true;
    row("activate a long id", kShell, "ActivateResult", { longTerm, manyTerms, 0u });
    row("runner: 200,000 characters", kRunner, "Match", { longTerm });
    row("runner: empty", kRunner, "Match", { QString() });
    row("runner: path-like id", kRunner, "Run", { "/bin/sh", "" });
    row("runner: an action it does not offer", kRunner, "Run", { "Sega CD/Sonic CD", "/bin/sh" });
    row("wrong signature", kShell, "ActivateResult", { 42 });
}

void tst_SearchProvider::badInput()
{
    QFETCH(QByteArray, interface);
    QFETCH(QByteArray, method);
    QFETCH(QVariantList, args);
    QFETCH(bool, empty);
    startBus(m_shimmed.prefix());
    call(kShell, "GetInitialResultSet", { QStringList { kAbc } });
    const qint64 service = servicePid();
    QVERIFY(service > 0);

    const QDBusMessage reply = call(interface.constData(), method.constData(), args);
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")
                 || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs"),
             qPrintable(reply.errorName() + ": " + reply.errorMessage()));
    if (empty && method.endsWith("ResultSet"))
        QCOMPARE(ids(reply), QStringList());
    if (empty && method == "GetResultMetas")
        QCOMPARE(metasOf(reply.arguments().value(0)), QList<QVariantMap>());
    if (empty && method == "Match")
        QCOMPARE(matchesOf(reply.arguments().value(0)).size(), 0);

    call(kShell, "ActivateResult", { QStringLiteral("Sega CD/Sonic CD"), QStringList(), 0u });
    waitForHintroStarts(1);
    QCOMPARE(shimRecord(hintroShim()).arguments, (QStringList { "--open", "Sonic CD", "--system", "Sega CD" }));
    QCOMPARE(servicePid(), service);                    // the same service answered throughout
}

void tst_SearchProvider::runner()
{
    startBus(m_shimmed.prefix());
    const QList<RunnerMatch> matches = matchesOf(call(kRunner, "Match", { QStringLiteral("son cd") }).arguments().value(0));
    QCOMPARE(matches.size(), 1);
    QCOMPARE(matches[0].id, QStringLiteral("Sega CD/Sonic CD"));
    QCOMPARE(matches[0].text, QStringLiteral("Sonic CD"));
    QCOMPARE(matches[0].icon, QStringLiteral("hintro"));
    QCOMPARE(matches[0].properties.value(QStringLiteral("subtext")).toString(), QStringLiteral("Sega CD"));
    const QList<RunnerMatch> dooms = matchesOf(call(kRunner, "Match", { QStringLiteral("Doom") }).arguments().value(0));
    QCOMPARE(dooms.size(), 3);
    QCOMPARE(dooms[0].text, QStringLiteral("Doom"));
    QCOMPARE(dooms[0].properties.value(QStringLiteral("subtext")).toString(), QStringLiteral("Sega 32X"));
    QCOMPARE(dooms[1].properties.value(QStringLiteral("subtext")).toString(), QStringLiteral("DOS"));
    QVERIFY(dooms[0].relevance > dooms[2].relevance);

    const QDBusMessage actions = call(kRunner, "Actions", {});
    QCOMPARE(actions.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(actions.signature(), QStringLiteral("a(sss)"));
    QCOMPARE(matchesOf(actions.arguments().value(0)).size(), 0);

    call(kRunner, "Run", { QStringLiteral("DOS/Doom"), QString() });
    waitForHintroStarts(1);
    QCOMPARE(shimRecord(hintroShim()).arguments, (QStringList { "--open", "Doom", "--system", "DOS" }));
}

void tst_SearchProvider::endsWhenIdleAndStartsAgain()
{
    startBus(m_real.prefix(), QStringLiteral("1500"));
    call(kShell, "GetInitialResultSet", { QStringList { kAbc } });
    const qint64 first = servicePid();
    QVERIFY(first > 0);
    QTest::qWait(800);                                  // within the idle time: a call holds it off
    call(kShell, "GetInitialResultSet", { QStringList { kAbc } });
    QTest::qWait(800);
    QCOMPARE(servicePid(), first);
    QTRY_VERIFY_WITH_TIMEOUT(!processStat(first).running(), 5000);
    QCOMPARE(servicePid(), 0);
    QCOMPARE(ids(call(kShell, "GetInitialResultSet", { QStringList { QStringLiteral("solitaire") } })),
             QStringList { QStringLiteral("Windows/Solitaire") });
    const qint64 second = servicePid();
    QVERIFY(second > 0 && second != first);
}

void tst_SearchProvider::endsWithItsBus()
{
    startBus(m_real.prefix());
    call(kShell, "GetInitialResultSet", { QStringList { kAbc } });
    const qint64 service = servicePid();
    QVERIFY(service > 0);
    m_bus.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!processStat(service).running(), 5000);
}

// The real hintro of the same prefix opens the document as the window's OK does.
void tst_SearchProvider::opensTheDocumentThroughHintro()
{
    const QString viewer = m_child->addViewer(QStringLiteral("notepad.exe"), ShimEnd::AtOnce);
    m_child->addDocument(QStringLiteral("hintro/CDSONIC.TXT"));
    startBus(m_real.prefix());
    const QStringList found = ids(call(kShell, "GetInitialResultSet", { QStringList { QStringLiteral("sonic"), QStringLiteral("cd") } }));
    QCOMPARE(found, QStringList { QStringLiteral("Sega CD/Sonic CD") });
    call(kShell, "ActivateResult", { found[0], QStringList { QStringLiteral("sonic"), QStringLiteral("cd") }, 0u });
    QTRY_COMPARE_WITH_TIMEOUT(shimRecord(viewer).arguments,
                              QStringList { m_child->driveFolder() + QStringLiteral("/hintro/CDSONIC.TXT") }, 10000);
    verifyNoDisplayClient();
}

void tst_SearchProvider::startedWithNoBus_data()
{
    QTest::addColumn<QString>("atBus");            // at the runtime folder's "bus": "" nothing, "file", "no folder"
    QTest::addColumn<QString>("reason");           // FOLDER stands for the runtime folder
    QTest::newRow("no runtime folder")    << QStringLiteral("no folder")
                                          << QStringLiteral("DBUS_SESSION_BUS_ADDRESS is not set and there is no XDG_RUNTIME_DIR");
    QTest::newRow("nothing at bus")       << QString() << QStringLiteral("DBUS_SESSION_BUS_ADDRESS is not set and FOLDER/bus is no socket");
    QTest::newRow("a regular file at bus") << QStringLiteral("file") << QStringLiteral("DBUS_SESSION_BUS_ADDRESS is not set and FOLDER/bus is no socket");
}

// Started by hand where no session bus is named (a terminal without one, ssh -X), the service
// uses none but the user's, says why in one line and ends with 1: the D-Bus library would
// start a bus of its own for the display, and leave it running.
void tst_SearchProvider::startedWithNoBus()
{
    QFETCH(QString, atBus);
    QFETCH(QString, reason);
    QProcessEnvironment env = m_child->env;
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.insert(QStringLiteral("DISPLAY"), m_display->display());
    const QString runtime = m_child->runtimeFolder();
    if (atBus == QLatin1String("no folder"))
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    else
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    if (atBus == QLatin1String("file")) {
        QFile file(runtime + QStringLiteral("/bus"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QProcess service;
    service.setProcessEnvironment(env);
    service.start(m_real.prefix() + QStringLiteral("/libexec/hintro/hintro-search-provider"), {});
    QVERIFY(service.waitForFinished(10000));
    QCOMPARE(QString::fromLocal8Bit(service.readAllStandardError()),
             QStringLiteral("hintro-search-provider: no session bus: ") + QString(reason).replace(QStringLiteral("FOLDER"), runtime) + QLatin1Char('\n'));
    QCOMPARE(service.exitStatus(), QProcess::NormalExit);
    QCOMPARE(service.exitCode(), 1);
    verifyNoDisplayClient();
}

QTEST_GUILESS_MAIN(tst_SearchProvider)
#include "tst_searchprovider.moc"
