// The built program as a process: the platform it falls back to, the display going away under
// it, the signal state it is started with and what of it a viewer gets, and the session bus.
#include "about.h"
#include "mainform.h"
#include "support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

quint64 bitsOf(const QList<int> &numbers)
{
    quint64 bits = 0;
    for (int signal : numbers)
        bits |= quint64(1) << (signal - 1);
    return bits;
}

// The signal state a launcher leaves: every signal at its default, then `blocked` in the mask,
// `ignored` ignored, and `pending` (blocked ones) already sent before the program's first step.
// The test run's own state (a runner that ignores SIGPIPE, say) does not leak in.
struct SignalState {
    quint64 blocked = 0, ignored = 0, pending = 0;   // a bit for each signal, SIGHUP lowest

    void apply() const                             // in the child, between fork and exec
    {
        sigset_t mask;
        sigemptyset(&mask);
        for (int signal = 1; signal < 32; ++signal) {
            const quint64 bit = quint64(1) << (signal - 1);
            if (signal != SIGKILL && signal != SIGSTOP)
                ::signal(signal, ignored & bit ? SIG_IGN : SIG_DFL);
            if (blocked & bit)
                sigaddset(&mask, signal);
        }
        sigprocmask(SIG_SETMASK, &mask, nullptr);
        for (int signal = 1; signal < 32; ++signal)
            if (pending & blocked & (quint64(1) << (signal - 1)))
                ::raise(signal);
    }
};

void startWithSignals(RunningProgram &program, const SignalState &state)
{
    program.inChild = [state] { state.apply(); };
}

// This test's own child processes of that name.
QList<pid_t> childrenCalled(const QByteArray &command)
{
    QList<pid_t> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const ProcessStat stat = processStat(entry.toLongLong());
        if (stat.name == command && stat.parent == ::getpid())
            children.append(pid_t(entry.toInt()));
    }
    return children;
}

// Processes whose environment names this display: on a private server, what the program
// started or had started for it.
QList<qint64> processesOnDisplay(const QString &display)
{
    QList<qint64> found;
    const QByteArray wanted = "DISPLAY=" + display.toLatin1();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        QFile environment(QStringLiteral("/proc/%1/environ").arg(entry));
        if (!isPid || !environment.open(QIODevice::ReadOnly))
            continue;
        if (environment.readAll().split('\0').contains(wanted))
            found.append(pid);
    }
    return found;
}

QString commandOf(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
}

enum class Moment {
    Start,                  // sent while blocked, before the program's first step
    WindowShown,            // sent once the main window shows
};

enum class Loss {
    ServerEnded,            // the X server ends
    ClientKilled,           // xkill on the main window closes the program's connection
};

} // namespace

Q_DECLARE_METATYPE(Moment)
Q_DECLARE_METATYPE(Loss)

class tst_Process : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptyDisplay_data();
    void emptyDisplay();
    void waylandWhenNoXDisplay_data();
    void waylandWhenNoXDisplay();
    void lostDisplay_data();
    void lostDisplay();
    void blockedSignalsStillEndIt_data();
    void blockedSignalsStillEndIt();
    void signalWhileConnecting_data();
    void signalWhileConnecting();
    void closedPipeKillsNothing();
    void viewerSignalState_data();
    void viewerSignalState();
    void noSessionBusLeftBehind();

private:
    QString path(const QString &relative) const { return m_setup->path(relative); }
    QProcessEnvironment environment(const QString &display) const;

    XServer m_x;
    std::unique_ptr<ChildSetup> m_setup;           // the program's folders and environment
    ControlPoint m_ok, m_book;                     // About's OK, the main window's book
    std::unique_ptr<RunningProgram> m_hintro;      // the program a test started, ended in cleanup()
    QList<qint64> m_leftovers;                     // processes a test found, ended in cleanup()
};

void tst_Process::initTestCase()
{
    ignorePlatformLimits();
    m_ok = controlPoint<About>("Command1");
    m_book = controlPoint<Mainform>("Image3");
    const QString failed = m_x.start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void tst_Process::init()
{
    m_setup = std::make_unique<ChildSetup>();
    m_hintro = std::make_unique<RunningProgram>(m_x);
}

void tst_Process::cleanup()
{
    m_hintro.reset();                              // what ends it was checked, if it mattered
    for (qint64 pid : std::as_const(m_leftovers))
        ::kill(pid_t(pid), SIGKILL);
    m_leftovers.clear();
    m_setup.reset();
}

QProcessEnvironment tst_Process::environment(const QString &display) const
{
    QProcessEnvironment env = m_setup->env;
    env.insert(QStringLiteral("DISPLAY"), display);
    return env;
}

void tst_Process::emptyDisplay_data()
{
    QTest::addColumn<QString>("platform");         // QT_QPA_PLATFORM the user set; "" for none
    QTest::newRow("DISPLAY empty")                 << QString();
    QTest::newRow("DISPLAY empty, the user chose xcb") << QStringLiteral("xcb");
}

// DISPLAY set to nothing is a mistake of its own, told apart from an unset one.
void tst_Process::emptyDisplay()
{
    QFETCH(QString, platform);
    QProcessEnvironment env = environment(QString());
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    QVERIFY(m_hintro->start(env));
    QVERIFY2(m_hintro->finished(10000), "the program went on running");

    QCOMPARE(m_hintro->status(), 1);
    QCOMPARE(m_hintro->errors(), QStringLiteral("hintro: cannot open display (DISPLAY is empty)\n"));
    QCOMPARE(m_hintro->output(), QByteArray());
}

void tst_Process::waylandWhenNoXDisplay_data()
{
    QTest::addColumn<QString>("display");          // "NONE" a display no server has; "UNSET" for none
    QTest::addColumn<QString>("platform");         // QT_QPA_PLATFORM the user set; "" for none
    QTest::addColumn<bool>("named");              // WAYLAND_DISPLAY names the compositor; else a
                                                   // Wayland session and its socket is wayland-0
    QTest::addColumn<bool>("onWayland");
    QTest::newRow("DISPLAY names no server")          << "NONE"  << ""    << true  << true;
    QTest::newRow("DISPLAY empty")                    << ""      << ""    << true  << true;
    QTest::newRow("DISPLAY unset")                    << "UNSET" << ""    << true  << true;
    QTest::newRow("no server, the user chose xcb")    << "NONE"  << "xcb" << true  << false;
    QTest::newRow("nothing named, a Wayland session") << "UNSET" << ""    << false << true;
}

// Where no X display can be opened but a Wayland compositor runs, the program runs on that:
// its main window reaches the compositor, and SIGTERM ends it with 0. A platform the user
// chose is kept, even when it cannot start; where none is named at all, the toolkit picks the
// platform of the session, as for any other program.
void tst_Process::waylandWhenNoXDisplay()
{
    QFETCH(QString, display);
    QFETCH(QString, platform);
    QFETCH(bool, named);
    QFETCH(bool, onWayland);
    Compositor compositor;
    const QString failed = compositor.start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const QString none = freeDisplay();
    QProcessEnvironment env = environment(display == QLatin1String("NONE") ? none : display);
    if (display == QLatin1String("UNSET"))
        env.remove(QStringLiteral("DISPLAY"));
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), compositor.runtimeDir());
    if (named) {
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), compositor.socket());
    } else {
        QVERIFY(QFile::link(compositor.socket(), compositor.runtimeDir() + u"/wayland-0"_s));
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    }
    env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("1"));   // the protocol traffic, on stderr
    // The Wayland client library and the EGL driver leave allocations behind at exit; a
    // sanitizer build is told they are not ours (full stacks, so that the libraries show).
    QTemporaryDir suppressions;
    QVERIFY(suppressions.isValid());
    QFile list(suppressions.filePath(QStringLiteral("wayland.supp")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("leak:libwayland-client.so\nleak:libEGL_mesa.so\n");
    list.close();
    env.insert(QStringLiteral("LSAN_OPTIONS"),
               QLatin1String("fast_unwind_on_malloc=0:suppressions=") + list.fileName());
    QVERIFY(m_hintro->start(env));

    const QString titled = u"set_title(\""_s + kMainCaption + u"\")"_s;
    QTRY_VERIFY_WITH_TIMEOUT(m_hintro->errors().contains(titled) || !m_hintro->running(), 10000);
    const QString err = m_hintro->errors();
    if (!onWayland) {
        QVERIFY2(m_hintro->finished(), "the program went on running");
        QCOMPARE(m_hintro->status(), 1);
        QVERIFY2(m_hintro->errors().startsWith(u"hintro: cannot open display "_s + none), qPrintable(err));
        QVERIFY2(!m_hintro->errors().contains(titled), qPrintable(err));
        return;
    }
    QVERIFY2(m_hintro->running(), qPrintable(err.right(2000)));
    QVERIFY2(err.contains(titled), "the main window never reached the compositor");
    QVERIFY2(!err.contains(u"cannot open display"_s), qPrintable(err.right(2000)));
    QVERIFY(m_hintro->signal(SIGTERM));
    QVERIFY2(m_hintro->finished(), "SIGTERM did not end the program");
    QCOMPARE(m_hintro->status(), 0);
}

void tst_Process::lostDisplay_data()
{
    QTest::addColumn<Loss>("loss");
    QTest::newRow("the X server ends")        << Loss::ServerEnded;
    QTest::newRow("xkill on the main window") << Loss::ClientKilled;
}

// The display going away while the program runs ends it with status 1 and one line of its own
// that names the display.
void tst_Process::lostDisplay()
{
    QFETCH(Loss, loss);
    auto x = std::make_unique<XServer>();
    const QString failed = x->start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const QString display = x->display();
    RunningProgram hintro(*x);
    QVERIFY(hintro.start(environment(display)));
    const QString main = hintro.window(kMainCaption);
    QVERIFY2(!main.isEmpty(), qPrintable(hintro.why()));

    if (loss == Loss::ServerEnded) {
        x.reset();
    } else {
        bool killed = false;
        const QString said = x->tool(QStringLiteral("xkill"), { QStringLiteral("-id"), main }, &killed);
        QVERIFY2(killed, qPrintable(said));
    }
    QVERIFY2(hintro.finished(), "the program went on running");
    const QString err = hintro.errors();

    QCOMPARE(hintro.status(), 1);
    const QRegularExpression line(QLatin1String("^hintro: lost the connection to the display ")
                                  + QRegularExpression::escape(display) + QLatin1String("(\\D[^\\n]*)?\\n$"));
    QVERIFY2(line.match(err).hasMatch(), qPrintable(err));
}

void tst_Process::blockedSignalsStillEndIt_data()
{
    QTest::addColumn<QList<int>>("blocked");       // in the signal mask the program is started with
    QTest::addColumn<int>("sent");
    QTest::addColumn<Moment>("moment");
    const QList<int> all = { SIGTERM, SIGINT, SIGHUP };
    QTest::newRow("SIGTERM blocked")                  << QList<int>{ SIGTERM } << SIGTERM << Moment::WindowShown;
    QTest::newRow("SIGINT blocked")                   << QList<int>{ SIGINT }  << SIGINT  << Moment::WindowShown;
    QTest::newRow("SIGHUP blocked")                   << QList<int>{ SIGHUP }  << SIGHUP  << Moment::WindowShown;
    QTest::newRow("all three blocked, SIGINT sent")   << all                   << SIGINT  << Moment::WindowShown;
    QTest::newRow("SIGTERM waiting before the start") << QList<int>{ SIGTERM } << SIGTERM << Moment::Start;
    QTest::newRow("SIGHUP waiting before the start")  << all                   << SIGHUP  << Moment::Start;
}

// A mask inherited from a launcher does not keep the program from being told to stop: the
// three signals are taken at start, and one that was already waiting before the program had
// made anything of itself ends it as well, with status 0 and not by the signal.
void tst_Process::blockedSignalsStillEndIt()
{
    QFETCH(QList<int>, blocked);
    QFETCH(int, sent);
    QFETCH(Moment, moment);
    startWithSignals(*m_hintro, { bitsOf(blocked), 0, moment == Moment::Start ? bitsOf({ sent }) : 0 });
    QVERIFY(m_hintro->start(environment(m_x.display())));
    if (moment == Moment::WindowShown) {
        QVERIFY2(!m_hintro->window(kMainCaption).isEmpty(), qPrintable(m_hintro->why()));
        QVERIFY(m_hintro->signal(sent));
    }
    QVERIFY2(m_hintro->finished(), "the program went on running");
    QCOMPARE(m_hintro->status(), 0);
    QCOMPARE(m_hintro->errors(), QString());
}

void tst_Process::signalWhileConnecting_data()
{
    QTest::addColumn<int>("sent");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT")  << SIGINT;
    QTest::newRow("SIGHUP")  << SIGHUP;
}

// An X server that does not answer holds the program in its connection before it has made any
// window; being told to stop then still ends it at once with status 0, not by the signal.
void tst_Process::signalWhileConnecting()
{
    QFETCH(int, sent);
    const QList<pid_t> servers = childrenCalled("Xvfb");
    XServer x;
    const QString failed = x.start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QList<pid_t> started = childrenCalled("Xvfb");
    started.removeIf([&](pid_t pid) { return servers.contains(pid); });
    QCOMPARE(started.size(), 1);
    QCOMPARE(::kill(started.first(), SIGSTOP), 0);
    auto resume = qScopeGuard([&] { ::kill(started.first(), SIGCONT); });   // before the server ends
    startWithSignals(*m_hintro, {});
    QVERIFY(m_hintro->start(environment(x.display())));
    // Its X11 plugin loaded, it is connecting and waits for the server's answer.
    QTRY_VERIFY_WITH_TIMEOUT(hasMapped(m_hintro->pid(), "libqxcb.so") || !m_hintro->running(), 10000);
    QVERIFY2(m_hintro->running(), qPrintable(m_hintro->why()));

    QVERIFY(m_hintro->signal(sent));
    QVERIFY2(m_hintro->finished(), "the program went on waiting for the server");
    QCOMPARE(m_hintro->status(), 0);
    QCOMPARE(m_hintro->errors(), QString());
}

// Started with stderr a pipe nobody reads any more and no XDG_RUNTIME_DIR, so that the toolkit
// has a warning to write at start: the write fails, and the program runs on; SIGTERM ends it.
void tst_Process::closedPipeKillsNothing()
{
    QProcessEnvironment env = environment(m_x.display());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    m_hintro->inChild = [] {
        SignalState().apply();
        int pipe[2];
        if (::pipe(pipe) != 0)
            ::_exit(127);
        ::close(pipe[0]);
        ::dup2(pipe[1], 2);
        ::close(pipe[1]);
    };
    QVERIFY(m_hintro->start(env));

    QVERIFY2(!m_hintro->window(kMainCaption).isEmpty(), qPrintable(m_hintro->why()));
    QVERIFY(m_hintro->signal(SIGTERM));
    QVERIFY2(m_hintro->finished(), "SIGTERM did not end the program");
    QCOMPARE(m_hintro->status(), 0);
}

void tst_Process::viewerSignalState_data()
{
    QTest::addColumn<QList<int>>("blocked");       // in the mask the program is started with
    QTest::addColumn<QList<int>>("ignored");       // ignored when the program starts
    QTest::newRow("nothing blocked or ignored")     << QList<int>{}                          << QList<int>{};
    QTest::newRow("SIGTERM blocked")                << QList<int>{ SIGTERM }                 << QList<int>{};
    QTest::newRow("SIGTERM, SIGINT, SIGHUP blocked") << QList<int>{ SIGTERM, SIGINT, SIGHUP } << QList<int>{};
    QTest::newRow("SIGHUP ignored, as nohup does")  << QList<int>{}                          << QList<int>{ SIGHUP };
    QTest::newRow("SIGHUP ignored, SIGTERM blocked") << QList<int>{ SIGTERM }                << QList<int>{ SIGHUP };
    QTest::newRow("SIGUSR1, SIGQUIT, SIGCHLD blocked") << QList<int>{ SIGUSR1, SIGQUIT, SIGCHLD } << QList<int>{};
    QTest::newRow("SIGUSR2 ignored, SIGALRM blocked") << QList<int>{ SIGALRM }               << QList<int>{ SIGUSR2 };
}

// A viewer starts as a program started from the user's shell would: nothing blocked, every
// signal at its default, SIGPIPE included, whatever the program does with them for itself.
// Only a signal the user ignored when starting the program stays ignored.
void tst_Process::viewerSignalState()
{
    QFETCH(QList<int>, blocked);
    QFETCH(QList<int>, ignored);
    m_setup->addDocument(QStringLiteral("hintro/vocab.txt"), {});
    // The viewer notes the mask and the ignored signals of its own process, then ends.
    const QString viewer = m_setup->addViewer(QStringLiteral("notepad.exe"), ShimEnd::AtOnce);
    startWithSignals(*m_hintro, { bitsOf(blocked), bitsOf(ignored), 0 });
    QVERIFY(m_hintro->start(environment(m_x.display())));
    const QString main = m_hintro->window(kMainCaption), about = m_hintro->window(kAboutCaption);
    QVERIFY2(!main.isEmpty() && !about.isEmpty(), qPrintable(m_hintro->why()));
    m_x.clickOn(about, m_ok);
    QVERIFY(m_hintro->windowGone(kAboutCaption));
    m_x.clickOn(main, m_book);
    QTRY_VERIFY2_WITH_TIMEOUT(shimRecord(viewer).pid != 0, "the book started no viewer", 5000);

    // Signals 32 and 33 are the C library's own, which no program can set through it; what
    // the test run left there is not the program's doing, nor is SIGFPE, which the shim's Perl
    // ignores for itself. The rest must be as the user left it.
    const quint64 blockedNow = shimRecord(viewer).blocked, ignoredNow = shimRecord(viewer).ignored;
    const quint64 libraryOwn = bitsOf({ 32, 33 });
    QCOMPARE(blockedNow & ~libraryOwn, quint64(0));
    QCOMPARE(ignoredNow & ~(libraryOwn | bitsOf({ SIGFPE })), bitsOf(ignored));
}

// Started with no session bus named and none in its runtime folder, the program starts no
// bus of its own: nothing it had started is left on the display once it has ended.
void tst_Process::noSessionBusLeftBehind()
{
    XServer x;
    const QString failed = x.start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QProcessEnvironment env = environment(x.display());
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QVERIFY(!QFile::exists(path(QStringLiteral("runtime/bus"))));
    RunningProgram hintro(x);
    QVERIFY(hintro.start(env));
    QVERIFY2(!hintro.window(kAboutCaption).isEmpty(), qPrintable(hintro.why()));
    // The start-up display closes itself after three seconds; by then the start is complete.
    QVERIFY(hintro.windowGone(kAboutCaption, 10000));
    QCOMPARE(hintro.end(), 0);

    m_leftovers = processesOnDisplay(x.display());
    QStringList left;
    for (qint64 pid : std::as_const(m_leftovers))
        left.append(QStringLiteral("%1 %2").arg(pid).arg(commandOf(pid)));
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1String(", "))));
}

QTEST_MAIN(tst_Process)
#include "tst_process.moc"
