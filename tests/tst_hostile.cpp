// The built program in a hostile world: a display or session bus that stops answering, tight
// limits on descriptors, processes and memory, and a window manager that minimises a dialog
// together with its owner.
#include "about.h"
#include "mainform.h"
#include "support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <csignal>
#include <memory>
#include <utility>
#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kEndBoundMs = 2500;         // from a close signal to the end, whatever stalls

enum class Stall {
    XServer,                // the X server stopped once the windows are up
    SessionBus,             // a session bus that takes connections and never answers
    SessionBusQueue,        // one whose queue of connections is full, and never taken
};

// How the About window is up when the user minimises it.
enum class AboutShown {
    AtStart,
    FromToolbar,            // modal, from the question-mark image
};

bool endsWithin(QProcess &process, int ms)
{
    return process.state() == QProcess::NotRunning || process.waitForFinished(ms);
}

// xprop's "window state: Normal" or "Iconic" of a window managed by the window manager.
QString wmState(const XServer &x, const QString &window)
{
    static const QRegularExpression state(QStringLiteral("window state: (\\w+)"));
    return state.match(x.tool(QStringLiteral("xprop"), { QStringLiteral("-id"), window, QStringLiteral("WM_STATE") }))
        .captured(1);
}

// The soft and hard limit on `resource` of a running process, as /proc/PID/limits gives them.
QString limitOf(qint64 pid, int resource)
{
    const QString name = resource == RLIMIT_NOFILE ? QStringLiteral("Max open files")
                       : resource == RLIMIT_NPROC  ? QStringLiteral("Max processes")
                                                   : QStringLiteral("Max address space");
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpression line(QLatin1Char('^') + name + QStringLiteral(" +(\\S+) +(\\S+)"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(limits.readAll()));
    return match.captured(1) + QLatin1Char(' ') + match.captured(2);
}

} // namespace

Q_DECLARE_METATYPE(Stall)
Q_DECLARE_METATYPE(AboutShown)

class tst_Hostile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void closeSignalOverStall_data();
    void closeSignalOverStall();
    void silentSessionBus_data();
    void silentSessionBus();
    void limits_data();
    void limits();
    void minimisedWithDialog_data();
    void minimisedWithDialog();

private:
    // A session bus at the runtime folder's "bus" that takes connections and never answers, or
    // (SessionBusQueue) one that takes none: its queue of connections is full.
    void stopSessionBus(Stall stall);
    QString waitForWindow(const XServer &x, const QString &caption, int ms = 10000);

    std::unique_ptr<XServer> m_x;
    std::unique_ptr<ChildSetup> m_setup;
    std::unique_ptr<QProcess> m_hintro;
    std::unique_ptr<QProcess> m_bus;
    int m_busSocket = -1, m_queued = -1;            // a bus's socket, and the one connection it holds
    ControlPoint m_question, m_book;               // the main window's question mark and book
};

void tst_Hostile::initTestCase()
{
    ignorePlatformLimits();
    m_question = controlPoint<Mainform>("Image2");
    m_book = controlPoint<Mainform>("Image3");
}

void tst_Hostile::init()
{
    m_x = std::make_unique<XServer>();
    const QString failed = m_x->start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    m_setup = std::make_unique<ChildSetup>();
    m_setup->onDisplay(*m_x);
    m_hintro = std::make_unique<QProcess>();
}

void tst_Hostile::cleanup()
{
    if (m_x->processId() > 0)
        ::kill(pid_t(m_x->processId()), SIGCONT);
    m_hintro->kill();
    m_hintro->waitForFinished(5000);
    m_hintro.reset();
    for (int *fd : { &m_busSocket, &m_queued })
        if (*fd >= 0)
            ::close(std::exchange(*fd, -1));
    if (m_bus) {
        ::kill(pid_t(m_bus->processId()), SIGKILL);
        m_bus->waitForFinished(5000);
        m_bus.reset();
    }
    m_x.reset();
    m_setup.reset();
}

void tst_Hostile::stopSessionBus(Stall stall)
{
    const QString socket = m_setup->runtimeFolder() + QLatin1String("/bus");
    m_setup->env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));   // found in the runtime folder
    if (stall == Stall::SessionBusQueue) {
        // A queue of no connection but the one it holds: the next is refused with EAGAIN
        // until there is room, which there never is.
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socket);
        QVERIFY(size_t(path.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const auto *at = reinterpret_cast<const sockaddr *>(&address);
        m_busSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(m_busSocket >= 0 && ::bind(m_busSocket, at, sizeof address) == 0 && ::listen(m_busSocket, 0) == 0);
        m_queued = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        QVERIFY(m_queued >= 0 && ::connect(m_queued, at, sizeof address) == 0);
        const int next = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        QVERIFY(::connect(next, at, sizeof address) != 0 && errno == EAGAIN);
        ::close(next);
        return;
    }
    if (const QString missing = missingProgram(QStringLiteral("dbus-daemon"), QStringLiteral("dbus-daemon")); !missing.isEmpty())
        QFAIL(qPrintable(missing));
    m_bus = std::make_unique<QProcess>();
    m_bus->setProcessEnvironment(m_setup->env);
    m_bus->start(QStringLiteral("dbus-daemon"), { QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--address=unix:path=") + socket });
    QVERIFY(m_bus->waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket) || m_bus->state() == QProcess::NotRunning, 10000);
    QVERIFY2(m_bus->state() == QProcess::Running, m_bus->readAllStandardError().constData());
    QCOMPARE(::kill(pid_t(m_bus->processId()), SIGSTOP), 0);
}

QString tst_Hostile::waitForWindow(const XServer &x, const QString &caption, int ms)
{
    QString window;
    QElapsedTimer clock;
    clock.start();
    while ((window = x.windowCalled(caption)).isEmpty() && m_hintro->state() == QProcess::Running
           && clock.elapsed() < ms)
        QTest::qWait(50);
    return window;
}

void tst_Hostile::closeSignalOverStall_data()
{
    QTest::addColumn<Stall>("stall");
    QTest::addColumn<int>("sent");
    QTest::newRow("X server stopped, SIGTERM")        << Stall::XServer         << SIGTERM;
    QTest::newRow("X server stopped, SIGINT")         << Stall::XServer         << SIGINT;
    QTest::newRow("X server stopped, SIGHUP")         << Stall::XServer         << SIGHUP;
    QTest::newRow("session bus stopped, SIGTERM")     << Stall::SessionBus      << SIGTERM;
    QTest::newRow("session bus queue full, SIGTERM")  << Stall::SessionBusQueue << SIGTERM;
}

// Told to stop, the program ends within a bound with status 0, also when what it waits for
// never answers: the event loop that would close its windows need not run again.
void tst_Hostile::closeSignalOverStall()
{
    QFETCH(Stall, stall);
    QFETCH(int, sent);
    if (stall != Stall::XServer)
        stopSessionBus(stall);
    m_hintro->setProcessEnvironment(m_setup->env);
    m_hintro->start(QStringLiteral(HINTRO_BINARY), {});
    QVERIFY(m_hintro->waitForStarted(5000));
    if (stall == Stall::XServer) {
        QVERIFY2(!waitForWindow(*m_x, kMainCaption).isEmpty(), m_hintro->readAllStandardError().constData());
        QVERIFY(!waitForWindow(*m_x, kAboutCaption).isEmpty());
        QCOMPARE(::kill(pid_t(m_x->processId()), SIGSTOP), 0);
    } else {
        QTest::qWait(1500);                        // well into the start, where the bus is asked
    }
    QVERIFY2(m_hintro->state() == QProcess::Running, m_hintro->readAllStandardError().constData());

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(::kill(pid_t(m_hintro->processId()), sent), 0);
    const bool ended = endsWithin(*m_hintro, 8000);
    qInfo("ended %lld ms after the signal", ended ? clock.elapsed() : -1LL);
    QVERIFY2(ended, "the program went on running");
    QVERIFY2(clock.elapsed() < kEndBoundMs, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QCOMPARE(m_hintro->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_hintro->exitCode(), 0);
}

void tst_Hostile::silentSessionBus_data()
{
    QTest::addColumn<Stall>("stall");
    QTest::newRow("daemon stopped")             << Stall::SessionBus;
    QTest::newRow("queue of connections full")  << Stall::SessionBusQueue;
}

// A session bus that never answers holds the windows back for a second at most; the program
// goes on without it, says so in one line, and still ends on SIGTERM.
void tst_Hostile::silentSessionBus()
{
    QFETCH(Stall, stall);
    stopSessionBus(stall);
    m_hintro->setProcessEnvironment(m_setup->env);
    QElapsedTimer clock;
    clock.start();
    m_hintro->start(QStringLiteral(HINTRO_BINARY), {});
    QVERIFY(m_hintro->waitForStarted(5000));
    const QString main = waitForWindow(*m_x, kMainCaption, 8000);
    qInfo("main window after %lld ms", main.isEmpty() ? -1LL : clock.elapsed());
    QVERIFY2(!main.isEmpty(), "no main window");
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));

    QCOMPARE(::kill(pid_t(m_hintro->processId()), SIGTERM), 0);
    QVERIFY2(endsWithin(*m_hintro, kEndBoundMs), "SIGTERM did not end the program");
    QCOMPARE(m_hintro->exitCode(), 0);
    const QString err = QString::fromLocal8Bit(m_hintro->readAllStandardError());
    QCOMPARE(err, QStringLiteral("hintro: the session bus does not answer; going on without screen-reader support\n"));
}

void tst_Hostile::limits_data()
{
    QTest::addColumn<int>("resource");             // RLIMIT_...
    QTest::addColumn<qint64>("soft");
    QTest::addColumn<qint64>("hard");
    QTest::addColumn<QString>("refusal");          // the one line; "" where the program runs
    const QString files = QStringLiteral("hintro: the limit on open files (ulimit -n %1) is below the %2 it needs\n");
    const QString tasks = QStringLiteral("hintro: the limit on processes (ulimit -u %1) leaves no room for the %2 threads it needs\n");
    const QString memory = QStringLiteral("hintro: the limit on address space (ulimit -v %1) is below the 262144 it needs\n");
    QTest::newRow("ulimit -n 7")               << int(RLIMIT_NOFILE) << 7LL  << 7LL    << files.arg(7).arg(32);
    QTest::newRow("ulimit -n 9")               << int(RLIMIT_NOFILE) << 9LL  << 9LL    << files.arg(9).arg(32);
    QTest::newRow("ulimit -n 12")              << int(RLIMIT_NOFILE) << 12LL << 12LL   << files.arg(12).arg(32);
    QTest::newRow("ulimit -Sn 16, hard 4096")  << int(RLIMIT_NOFILE) << 16LL << 4096LL << QString();  // the viewer's shell takes 10
    // The program, the toolkit's event reader and bus threads, a painting thread and a viewer's
    // double fork: six.
    QTest::newRow("ulimit -u 3")               << int(RLIMIT_NPROC)  << 3LL  << 3LL    << tasks.arg(3).arg(6);
    QTest::newRow("ulimit -u 5")               << int(RLIMIT_NPROC)  << 5LL  << 5LL    << tasks.arg(5).arg(6);
    QTest::newRow("ulimit -u 6, what it needs") << int(RLIMIT_NPROC) << 6LL  << 6LL    << QString();
    QTest::newRow("ulimit -Su 5, hard 6")      << int(RLIMIT_NPROC)  << 5LL  << 6LL    << QString();
    QTest::newRow("ulimit -v 100000")          << int(RLIMIT_AS) << 100000LL << 100000LL << memory.arg(100000);
    QTest::newRow("ulimit -v 120000")          << int(RLIMIT_AS) << 120000LL << 120000LL << memory.arg(120000);
}

// Under a limit it can work within, the program runs, raising a soft limit up to the hard one
// where that is enough; under one it cannot, it ends at once with status 1 and one line that
// names the limit. Started by an unprivileged user, as the process limit does not bind root.
void tst_Hostile::limits()
{
    QFETCH(int, resource);
    QFETCH(qint64, soft);
    QFETCH(qint64, hard);
    QFETCH(QString, refusal);
    if (const QString missing = missingProgram(QStringLiteral("setpriv"), QStringLiteral("util-linux")); !missing.isEmpty())
        QFAIL(qPrintable(missing));
#ifdef __SANITIZE_ADDRESS__
    if (resource == RLIMIT_AS)                     // the program and this test are built alike
        QSKIP("an AddressSanitizer build maps terabytes for its shadow memory before main()");
#endif
    // The unprivileged user runs a copy in the test's own folder: the build may lie where it
    // cannot look.
    const QString program = m_setup->path(QStringLiteral("hintro"));
    QVERIFY(QFile::copy(QStringLiteral(HINTRO_BINARY), program));
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(m_setup->path(), open));
    QVERIFY(QFile::setPermissions(program, open));
    m_setup->addDocument(QStringLiteral("hintro/vocab.txt"));
    const QString viewer = m_setup->addViewer();
    const bool asRoot = ::geteuid() == 0;
    // A user id no other process has, a row's own: the process limit counts every process of
    // its user, other tests run as nobody at the same time, and a viewer ended by the row
    // before may not yet be gone.
    static uint row = 0;
    const uint user = 57000 + uint(::getpid()) % 250 * 16 + row++ % 16;
    if (asRoot)                                    // the viewer notes its start beside itself
        for (const QString &path : { m_setup->runtimeFolder(), m_setup->viewerFolder(), viewer })
            QCOMPARE(::chown(QFile::encodeName(path).constData(), user, user), 0);
    m_hintro->setProcessEnvironment(m_setup->env);
    const int scale = resource == RLIMIT_AS ? 1024 : 1;   // ulimit -v counts kibibytes
    m_hintro->setChildProcessModifier([resource, soft, hard, scale] {
        const struct rlimit limit = { rlim_t(soft) * scale, rlim_t(hard) * scale };
        if (::setrlimit(resource, &limit) != 0)
            ::_exit(126);
    });
    QElapsedTimer clock;
    clock.start();
    if (asRoot)
        m_hintro->start(QStringLiteral("setpriv"), { QStringLiteral("--reuid=%1").arg(user), QStringLiteral("--regid=%1").arg(user),
                                                     QStringLiteral("--clear-groups"), QStringLiteral("--"), program });
    else
        m_hintro->start(program, {});
    QVERIFY(m_hintro->waitForStarted(5000));

    if (!refusal.isEmpty()) {
        QVERIFY2(endsWithin(*m_hintro, 3000), "the program neither ran nor refused");
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QStringLiteral("refused after %1 ms").arg(clock.elapsed())));
        QCOMPARE(m_hintro->exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromLocal8Bit(m_hintro->readAllStandardError()), refusal);
        QCOMPARE(m_hintro->exitCode(), 1);
        return;
    }
    // It runs: the About window closes itself after its three seconds, a viewer starts with the
    // limit the program was started with, and SIGTERM ends it.
    const QString main = waitForWindow(*m_x, kMainCaption);
    QVERIFY2(!main.isEmpty(), m_hintro->readAllStandardError().constData());
    QVERIFY(!waitForWindow(*m_x, kAboutCaption).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(m_x->windowCalled(kAboutCaption).isEmpty(), 6000);
    m_x->clickOn(main, m_book);
    QTRY_VERIFY2_WITH_TIMEOUT(shimRecord(viewer).pid != 0, "the book started no viewer", 5000);
    const auto endViewer = qScopeGuard([pid = shimRecord(viewer).pid] { ::kill(pid_t(pid), SIGKILL); });
    QCOMPARE(limitOf(shimRecord(viewer).pid, resource), QStringLiteral("%1 %2").arg(soft * scale).arg(hard * scale));
    QCOMPARE(::kill(pid_t(m_hintro->processId()), SIGTERM), 0);
    QVERIFY2(endsWithin(*m_hintro, kEndBoundMs), "SIGTERM did not end the program");
    QCOMPARE(m_hintro->exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(m_hintro->readAllStandardError()), QString());
}

void tst_Hostile::minimisedWithDialog_data()
{
    QTest::addColumn<AboutShown>("shown");
    QTest::newRow("About at start")           << AboutShown::AtStart;
    QTest::newRow("About from the toolbar")   << AboutShown::FromToolbar;
}

// A window manager that minimises a dialog minimises its owner with it. When the About window
// then closes itself after its three seconds, the main window comes back as it was: with no
// panel to bring it back from, the program would be gone from the screen.
void tst_Hostile::minimisedWithDialog()
{
    QFETCH(AboutShown, shown);
    const QString failed = m_x->startWindowManager();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    m_hintro->setProcessEnvironment(m_setup->env);
    m_hintro->start(QStringLiteral(HINTRO_BINARY), {});
    QVERIFY(m_hintro->waitForStarted(5000));
    const QString main = waitForWindow(*m_x, kMainCaption);
    QVERIFY2(!main.isEmpty(), m_hintro->readAllStandardError().constData());
    if (shown == AboutShown::FromToolbar) {
        QVERIFY(!waitForWindow(*m_x, kAboutCaption).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(m_x->windowCalled(kAboutCaption).isEmpty(), 6000);
        m_x->clickOn(main, m_question);
    }
    const QString about = waitForWindow(*m_x, kAboutCaption);
    QVERIFY(!about.isEmpty());

    bool minimised = false;
    m_x->xdotool({ QStringLiteral("windowminimize"), QStringLiteral("--sync"), about }, &minimised);
    QVERIFY(minimised);
    QTRY_COMPARE_WITH_TIMEOUT(wmState(*m_x, main), QStringLiteral("Iconic"), 2000);   // taken along
    bool aboutExists = true;
    QTRY_VERIFY_WITH_TIMEOUT((m_x->xdotool({ QStringLiteral("search"), QStringLiteral("--name"),
                                             QLatin1Char('^') + QRegularExpression::escape(kAboutCaption) + QLatin1Char('$') },
                                           &aboutExists),
                              !aboutExists),
                             6000);                // About has closed itself
    QTRY_COMPARE_WITH_TIMEOUT(wmState(*m_x, main), QStringLiteral("Normal"), 2000);
    QVERIFY(!waitForWindow(*m_x, kMainCaption, 2000).isEmpty());
    QVERIFY2(m_hintro->state() == QProcess::Running, "the program ended");
}

QTEST_MAIN(tst_Hostile)
#include "tst_hostile.moc"
