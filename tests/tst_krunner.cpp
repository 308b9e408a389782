// The runner through KRunner's own library: the installed plugin file loaded as Plasma's KRunner
// loads it, queries and runs over a private session bus, and the end of each query session.
#include "outside.h"
#include "privatebus.h"

#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QTest>
#include <csignal>
#include <memory>

namespace {
// The text and subtext of each match line of the client, in its order.
QStringList shown(const QStringList &lines)
{
    QStringList texts;
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        texts.append(fields.value(0) == QLatin1String("match") ? fields.value(3) + QLatin1Char('\t') + fields.value(4) : line);
    }
    return texts;
}

// What the bus carries of the runner's Teardown calls to the service and the answers to them,
// read by dbus-monitor.
class TeardownWatch
{
public:
    ~TeardownWatch()
    {
        m_monitor.kill();
        m_monitor.waitForFinished(5000);
    }
    QString start(const SessionBus &bus, const QString &service)
    {
        m_service = service;
        if (const QString missing = missingProgram(QStringLiteral("dbus-monitor"), QStringLiteral("dbus-bin")); !missing.isEmpty())
            return missing;
        m_monitor.start(QStringLiteral("dbus-monitor"),
                        { QStringLiteral("--address"), bus.address(), QStringLiteral("--profile"),
                          QStringLiteral("type='method_call',interface='org.kde.krunner1',member='Teardown'"),
                          QStringLiteral("type='method_return'"), QStringLiteral("type='error'") });
        // It says it is watching when the bus takes its name from it.
        for (QDeadlineTimer deadline(10000); !deadline.hasExpired();) {
            read();
            if (m_lines.contains(QStringLiteral("NameLost")))
                return {};
            m_monitor.waitForReadyRead(200);
        }
        return QStringLiteral("dbus-monitor did not start watching: ") + m_lines;
    }
    // "mr" for each Teardown to the service that was answered, "err" for each refused, in order.
    QStringList answers()
    {
        read();
        QStringList answers;
        QList<QStringList> calls;
        for (const QString &line : m_lines.split(QLatin1Char('\n'))) {
            const QStringList f = line.split(QLatin1Char('\t'));      // type time serial sender destination ...
            if (f.value(0) == QLatin1String("mc") && f.value(4) == m_service)
                calls.append({ f.value(3), f.value(2) });
            else if ((f.value(0) == QLatin1String("mr") || f.value(0) == QLatin1String("err"))
                     && calls.contains(QStringList { f.value(4), f.value(5) }))
                answers.append(f.value(0));
        }
        return answers;
    }

private:
    void read() { m_lines += QString::fromUtf8(m_monitor.readAllStandardOutput()); }
    QProcess m_monitor;
    QString m_service;
    QString m_lines;
};
} // namespace

class tst_KRunner : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadsTheRunnerFromItsPluginFile();
    void matches_data();
    void matches();
    void runsAMatch();
    void teardownIsAnswered_data();
    void teardownIsAnswered();
    void teardownHoldsOffNoIdleEnd();

private:
    // The bus and the client, both finding the installed tree's files; the service ends after
    // `idleMs` without a call.
    void start(const QString &idleMs = QStringLiteral("60000"));
    qint64 servicePid() const { return m_bus->ownerPid(m_service); }
    QString sonicCd() const { return m_runner + QStringLiteral("_Sega CD/Sonic CD"); }   // as KRunner names the match

    InstalledTree m_tree;
    // The runner's id, and the service and object it calls, as the installed plugin file names them.
    QString m_runner, m_service, m_path;
    std::unique_ptr<ChildSetup> m_child;
    std::unique_ptr<SessionBus> m_bus;
    std::unique_ptr<RunnerClient> m_krunner;
};

void tst_KRunner::initTestCase()
{
    if (const QString problem = m_tree.install(); !problem.isEmpty())
        QFAIL(qPrintable(problem));
    const QDir plugins(m_tree.prefix() + QStringLiteral("/share/krunner/dbusplugins"));
    const QStringList files = plugins.entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString plugin = plugins.filePath(files[0]);
    m_runner = keyOf(plugin, QStringLiteral("X-KDE-PluginInfo-Name"));
    m_service = keyOf(plugin, QStringLiteral("X-Plasma-DBusRunner-Service"));
    m_path = keyOf(plugin, QStringLiteral("X-Plasma-DBusRunner-Path"));
    QVERIFY(!m_runner.isEmpty() && !m_service.isEmpty() && !m_path.isEmpty());
}

void tst_KRunner::init()
{
    m_child = std::make_unique<ChildSetup>();
}

void tst_KRunner::cleanup()
{
    const qint64 service = m_bus ? servicePid() : 0;
    m_krunner.reset();
    m_bus.reset();
    if (service)
        QTRY_VERIFY_WITH_TIMEOUT(!processStat(service).running(), 5000);
    m_child.reset();
}

void tst_KRunner::start(const QString &idleMs)
{
    QProcessEnvironment &env = m_child->env;
    env.insert(QStringLiteral("XDG_DATA_DIRS"), m_tree.prefix() + QStringLiteral("/share"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_child->path(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_child->path(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_child->path(QStringLiteral("cache")));
    env.insert(QStringLiteral("HINTRO_SEARCH_IDLE_MS"), idleMs);
    m_bus = std::make_unique<SessionBus>();
    if (const QString problem = m_bus->start(env); !problem.isEmpty())
        QFAIL(qPrintable(problem));
    QProcessEnvironment clientEnv = env;
    clientEnv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
    m_krunner = std::make_unique<RunnerClient>();
    if (const QString problem = m_krunner->start(clientEnv); !problem.isEmpty())
        QFAIL(qPrintable(problem));
}

// KRunner reads the plugin file from krunner/dbusplugins/ of the data folders: its id, its name,
// enabled with no configuration of the user's, and the fewest letters it is asked for.
void tst_KRunner::loadsTheRunnerFromItsPluginFile()
{
    start();
    QCOMPARE(m_krunner->ask(QStringLiteral("runners")),
             QStringList { QStringLiteral("runner\t%1\tHintro!\t2").arg(m_runner) });
}

void tst_KRunner::matches_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("document");              // made in the drive folder; "" for none
    QTest::addColumn<QStringList>("matches");           // "TEXT\tSUBTEXT", sorted
    QTest::addColumn<bool>("asked");                    // whether the service was started for it
    const QString missing = QStringLiteral(" \u2014 no document installed");
    QTest::newRow("one letter is not sent") << "s" << "" << QStringList() << false;
    QTest::newRow("document missing") << "son cd" << "" << QStringList { "Sonic CD\tSega CD" + missing } << true;
    QTest::newRow("document installed") << "son cd" << "hintro/cdsonic.txt" << QStringList { "Sonic CD\tSega CD" } << true;
    QTest::newRow("one installed of three") << "doom" << "hintro/doom32x.txt"
                                            << QStringList { "Doom\tDOS" + missing, "Doom\tSega 32X",
                                                             "Doom II, Hell on Earth\tDOS" + missing }
                                            << true;
}

void tst_KRunner::matches()
{
    QFETCH(QString, query);
    QFETCH(QString, document);
    QFETCH(QStringList, matches);
    QFETCH(bool, asked);
    if (!document.isEmpty())
        m_child->addDocument(document);
    start();
    QStringList found = shown(m_krunner->ask(QStringLiteral("query ") + query));
    found.sort();
    QCOMPARE(found, matches);
    QCOMPARE(servicePid() > 0, asked);
}

// Enter on a match: the runner's Run reaches the service, and the viewer opens the document.
void tst_KRunner::runsAMatch()
{
    const QString viewer = m_child->addViewer(QStringLiteral("notepad.exe"), ShimEnd::AtOnce);
    m_child->addDocument(QStringLiteral("hintro/cdsonic.txt"));
    start();
    QCOMPARE(shown(m_krunner->ask(QStringLiteral("query son cd"))), QStringList { QStringLiteral("Sonic CD\tSega CD") });
    QCOMPARE(m_krunner->ask(QStringLiteral("run ") + sonicCd()), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(shimRecord(viewer).arguments,
                              QStringList { m_child->driveFolder() + QStringLiteral("/hintro/cdsonic.txt") }, 10000);
}

// KRunner sends Teardown when its window closes after a query: the service answers it, and a
// service the bus started again just for it, after the session's own had ended, ends at once.
void tst_KRunner::teardownIsAnswered_data()
{
    QTest::addColumn<bool>("endedBefore");
    QTest::newRow("while the service runs") << false;
    QTest::newRow("after the service ended") << true;
}

void tst_KRunner::teardownIsAnswered()
{
    QFETCH(bool, endedBefore);
    start();                                            // an idle time far longer than the test
    TeardownWatch watch;
    if (const QString problem = watch.start(*m_bus, m_service); !problem.isEmpty())
        QFAIL(qPrintable(problem));
    QCOMPARE(shown(m_krunner->ask(QStringLiteral("query son cd"))).size(), 1);
    const qint64 session = servicePid();
    QVERIFY(session > 0);
    if (endedBefore) {
        QVERIFY(::kill(pid_t(session), SIGTERM) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(!processStat(session).running() && servicePid() == 0, 5000);
    }
    QCOMPARE(m_krunner->ask(QStringLiteral("complete")), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(watch.answers(), QStringList { QStringLiteral("mr") }, 10000);
    if (endedBefore)
        QTRY_COMPARE_WITH_TIMEOUT(servicePid(), 0, 5000);
    else
        QCOMPARE(servicePid(), session);
}

// A Teardown is no question: however many come, the service still ends when idle.
void tst_KRunner::teardownHoldsOffNoIdleEnd()
{
    start(QStringLiteral("1500"));
    QCOMPARE(shown(m_krunner->ask(QStringLiteral("query son cd"))).size(), 1);
    const qint64 service = servicePid();
    QVERIFY(service > 0);
    QDBusMessage teardown = QDBusMessage::createMethodCall(m_service, m_path,
                                                           QStringLiteral("org.kde.krunner1"), QStringLiteral("Teardown"));
    teardown.setAutoStartService(false);               // none started again once it has ended
    for (QDeadlineTimer deadline(8000); processStat(service).running() && !deadline.hasExpired();) {
        m_bus->connection().call(teardown, QDBus::Block, 5000);
        QTest::qWait(200);
    }
    QVERIFY2(!processStat(service).running(), "the service ran on through 8 s of Teardown calls");
}

QTEST_GUILESS_MAIN(tst_KRunner)
#include "tst_krunner.moc"
