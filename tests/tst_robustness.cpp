// The real program when there is no display or its platform fails, when started with closed
// streams or ignored signals, when the system tells it to stop, and after many starts.
#include "about.h"
#include "mainform.h"
#include "outside.h"
#include "support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Children of this process that have ended and were never waited for.
QList<qint64> zombieChildren()
{
    QList<qint64> zombies;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const ProcessStat stat = processStat(entry.toLongLong());
        if (stat.state == 'Z' && stat.parent == ::getpid())
            zombies.append(entry.toLongLong());
    }
    return zombies;
}

int openFileDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

enum class Moment {
    StartUpDisplay,         // the About window of the start is still open
    ViewerOpen,             // the About window has closed and the book has opened the vocabulary
    ExitQuestion,           // the exit question is waiting for an answer
    AboutModal,             // the About window is shown from the question mark
};

} // namespace

Q_DECLARE_METATYPE(Moment)

class tst_Robustness : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void noDisplay_data();
    void noDisplay();
    void platformFails_data();
    void platformFails();
    void startWarningsArePrinted();
    void closedStandardStreams_data();
    void closedStandardStreams();
    void ignoredSignalsStayIgnored_data();
    void ignoredSignalsStayIgnored();
    void signalClosesEveryWindow_data();
    void signalClosesEveryWindow();
    void manyStarts();

private:
    XServer m_x;
    QList<qint64> m_viewers;                        // started by a test; ended in cleanup()
};

void tst_Robustness::initTestCase()
{
    ignorePlatformLimits();

    const QString failed = m_x.start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void tst_Robustness::cleanup()
{
    for (qint64 viewer : std::as_const(m_viewers))
        ::kill(pid_t(viewer), SIGKILL);
    m_viewers.clear();
}

void tst_Robustness::noDisplay_data()
{
    QTest::addColumn<QString>("display");            // "" leaves DISPLAY unset
    QTest::addColumn<QString>("platform");           // QT_QPA_PLATFORM the user set; "" for none
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("named");              // the display the line names; "" for none
    const QString none = freeDisplay();
    QTest::newRow("DISPLAY unset")                   << QString() << QString()              << QStringList() << QString();
    QTest::newRow("DISPLAY names no server")         << none      << QString()              << QStringList() << none;
    QTest::newRow("no server, the user chose xcb")   << none      << QStringLiteral("xcb")  << QStringList() << none;
    QTest::newRow("-display names no server")        << QString() << QString()              << QStringList{ "-display", none } << none;
    QTest::newRow("-display= names no server")       << QString() << QString()              << QStringList{ "-display=" + none } << none;
}

// No window can be shown: the program says so in one line and ends with status 1, no core.
void tst_Robustness::noDisplay()
{
    QFETCH(QString, display);
    QFETCH(QString, platform);
    QFETCH(QStringList, args);
    QFETCH(QString, named);
    ChildSetup child;
    QProcessEnvironment &env = child.env;
    env.remove(QStringLiteral("DISPLAY"));
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    RunningProgram hintro;
    QVERIFY(hintro.start(child, args));
    QVERIFY(hintro.finished(10000));
    const QString err = hintro.errors();

    QCOMPARE(hintro.status(), 1);
    QVERIFY2(err.startsWith(QLatin1String("hintro: cannot open display")), qPrintable(err));
    QCOMPARE(err.count(QLatin1Char('\n')), 1);
    QVERIFY2(err.endsWith(QLatin1Char('\n')), qPrintable(err));
    if (!named.isEmpty())
        QVERIFY2(err.contains(named), qPrintable(err));
    QCOMPARE(hintro.output(), QByteArray());
}

void tst_Robustness::platformFails_data()
{
    QTest::addColumn<QString>("platform");           // QT_QPA_PLATFORM the user set; "" for none
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("noPlugins");             // started from a folder whose qt.conf names no plugins
    QTest::addColumn<QString>("plugin");             // the plugin the reason names
    QTest::newRow("Wayland, no plugin for it")  << "wayland" << QStringList()                    << false << "\"wayland\"";
    QTest::newRow("misspelt plugin")            << "xcbb"    << QStringList()                    << false << "\"xcbb\"";
    QTest::newRow("misspelt -platform")         << ""        << QStringList{ "-platform", "xbc" } << false << "\"xbc\"";
    QTest::newRow("misspelt -platform=")        << ""        << QStringList{ "-platform=xbc" }    << false << "\"xbc\"";
    QTest::newRow("no plugins folder")          << ""        << QStringList()                    << true  << "\"xcb\"";
}

// The display is there but the platform plugin cannot start: the toolkit's own reason is
// passed on (which plugin, which ones there are), not a word about the display; status 1.
void tst_Robustness::platformFails()
{
    QFETCH(QString, platform);
    QFETCH(QStringList, args);
    QFETCH(bool, noPlugins);
    QFETCH(QString, plugin);
    ChildSetup child;
    QString binary = builtProgram();
    if (noPlugins) {
        const QString folder = child.path(QStringLiteral("noplugins"));
        QVERIFY(QDir().mkpath(folder));
        binary = folder + QLatin1String("/hintro");
        QFile::remove(binary);
        QVERIFY(QFile::copy(builtProgram(), binary));
        QFile conf(folder + QLatin1String("/qt.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("[Paths]\nPlugins=" + child.path(QStringLiteral("no-such-folder")).toLocal8Bit() + "\n");
    }
    QProcessEnvironment &env = child.env;
    env.insert(QStringLiteral("DISPLAY"), m_x.display());
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    RunningProgram hintro;
    QVERIFY(hintro.start(child, args, binary));
    QVERIFY(hintro.finished(10000));
    const QString err = hintro.errors();

    QCOMPARE(hintro.status(), 1);
    QVERIFY2(!err.contains(QLatin1String("cannot open display")), qPrintable(err));
    QVERIFY2(err.contains(plugin), qPrintable(err));
    // With no plugins folder there are none to list.
    QVERIFY2(err.contains(QLatin1String("Available platform plugins are:")) == !noPlugins, qPrintable(err));
    QCOMPARE(hintro.output(), QByteArray());
}

void tst_Robustness::signalClosesEveryWindow_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("toGroup");               // as from the terminal: the whole process group
    QTest::addColumn<Moment>("moment");
    QTest::newRow("SIGTERM, viewer open")            << SIGTERM << false << Moment::ViewerOpen;
    QTest::newRow("SIGINT from the terminal")        << SIGINT  << true  << Moment::ViewerOpen;
    QTest::newRow("SIGHUP from the terminal")        << SIGHUP  << true  << Moment::ViewerOpen;
    QTest::newRow("SIGTERM during start-up display") << SIGTERM << false << Moment::StartUpDisplay;
    QTest::newRow("SIGTERM, exit question open")     << SIGTERM << false << Moment::ExitQuestion;
    QTest::newRow("SIGINT, About shown modally")     << SIGINT  << true  << Moment::AboutModal;
}

// Being told to stop closes every window as a close request would: the program ends at once
// with status 0, and a viewer it started runs on.
void tst_Robustness::signalClosesEveryWindow()
{
    QFETCH(int, signal);
    QFETCH(bool, toGroup);
    QFETCH(Moment, moment);

    ChildSetup child;
    child.env.insert(QStringLiteral("DISPLAY"), m_x.display());
    const QString viewerShim = child.addViewer();
    RunningProgram hintro(m_x);
    hintro.ownGroup = true;
    QVERIFY(hintro.start(child));
    const QString main = hintro.window(kMainCaption), about = hintro.window(kAboutCaption);
    QVERIFY2(!main.isEmpty() && !about.isEmpty(), qPrintable(hintro.why()));
    const ControlPoint exitImage = controlPoint<Mainform>("Exit"), book = controlPoint<Mainform>("Image3"),
                       questionMark = controlPoint<Mainform>("Image2"), ok = controlPoint<About>("Command1");

    qint64 viewer = 0;
    if (moment != Moment::StartUpDisplay) {
        m_x.clickOn(about, ok);
        QVERIFY(hintro.windowGone(kAboutCaption));
    }
    if (moment == Moment::ViewerOpen) {
        m_x.clickOn(main, book);
        QTRY_VERIFY2_WITH_TIMEOUT(!shimRecord(viewerShim).runs.isEmpty(), "the book started no viewer", 5000);
        viewer = shimRecord(viewerShim).runs.first().section(QLatin1Char(' '), 0, 0).toLongLong();
        m_viewers.append(viewer);
    }
    if (moment == Moment::ExitQuestion) {
        m_x.clickOn(main, exitImage);
        QVERIFY(!hintro.window(kExitCaption, 5000).isEmpty());
    }
    if (moment == Moment::AboutModal) {
        m_x.clickOn(main, questionMark);
        QVERIFY(!hintro.window(kAboutCaption, 5000).isEmpty());
    }

    QElapsedTimer clock;
    clock.start();
    QVERIFY(hintro.signal(signal, toGroup));
    QVERIFY2(hintro.finished(), "the program went on running");
    const qint64 tookMs = clock.elapsed();

    QCOMPARE(hintro.status(), 0);
    QVERIFY2(tookMs < 2000, qPrintable(QStringLiteral("took %1 ms to end").arg(tookMs)));
    QCOMPARE(hintro.errors(), QString());
    if (viewer) {
        const char state = processStat(viewer).state;
        QVERIFY2(state != 0 && state != 'Z', "the viewer ended with the program");
    }
}

// What the toolkit warns of while the program starts is held back only until the start has
// gone well, then printed as it came: with no XDG_RUNTIME_DIR, the toolkit's warning about it.
void tst_Robustness::startWarningsArePrinted()
{
    ChildSetup child;
    child.env.insert(QStringLiteral("DISPLAY"), m_x.display());
    child.env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    RunningProgram hintro(m_x);
    QVERIFY(hintro.start(child));
    QVERIFY2(!hintro.window(kMainCaption).isEmpty(), qPrintable(hintro.why()));
    QCOMPARE(hintro.end(), 0);
    const QStringList lines = hintro.errors().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString warning = QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '");
    QVERIFY2(std::ranges::any_of(lines, [&](const QString &line) { return line.startsWith(warning); }),
             qPrintable(lines.join(QLatin1Char('\n'))));
}

void tst_Robustness::closedStandardStreams_data()
{
    QTest::addColumn<QList<int>>("closed");          // descriptors closed when the program starts
    QTest::newRow("stderr closed")                   << QList<int>{ 2 };
    QTest::newRow("stdin, stdout and stderr closed") << QList<int>{ 0, 1, 2 };
}

// Started with closed standard streams (2>&-, as some launchers do) and no XDG_RUNTIME_DIR, so
// that the toolkit has a warning to write at start: the window shows and SIGTERM ends it. Each
// closed stream is open on /dev/null, so that no file the program opens later takes its number
// and gets what is written to the stream.
void tst_Robustness::closedStandardStreams()
{
    QFETCH(QList<int>, closed);
    ChildSetup child;
    QProcessEnvironment &env = child.env;
    env.insert(QStringLiteral("DISPLAY"), m_x.display());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    RunningProgram hintro(m_x);
    hintro.inChild = [closed] {
        for (int fd : closed)
            ::close(fd);
    };
    QVERIFY(hintro.start(child));

    QVERIFY2(!hintro.window(kMainCaption).isEmpty(), qPrintable(hintro.why()));
    for (int fd : closed)
        QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/fd/%2").arg(hintro.pid()).arg(fd)).symLinkTarget(),
                 QStringLiteral("/dev/null"));
    QVERIFY(hintro.signal(SIGTERM));
    QVERIFY2(hintro.finished(), "SIGTERM did not end the program");
    QCOMPARE(hintro.status(), 0);
}

void tst_Robustness::ignoredSignalsStayIgnored_data()
{
    QTest::addColumn<int>("ignored");                // ignored when the program starts
    QTest::addColumn<int>("sent");
    QTest::addColumn<bool>("ends");
    QTest::newRow("SIGHUP under nohup")               << SIGHUP  << SIGHUP  << false;
    QTest::newRow("SIGINT in a script's background")  << SIGINT  << SIGINT  << false;
    QTest::newRow("SIGHUP ignored, SIGINT ends it")   << SIGHUP  << SIGINT  << true;
    QTest::newRow("SIGTERM ignored, still ends it")   << SIGTERM << SIGTERM << true;
}

// A signal ignored at start (nohup, a job in the background of a script) stays ignored, as the
// one who started the program asked; every other signal of the three still ends it, SIGTERM always.
void tst_Robustness::ignoredSignalsStayIgnored()
{
    QFETCH(int, ignored);
    QFETCH(int, sent);
    QFETCH(bool, ends);
    ChildSetup child;
    child.env.insert(QStringLiteral("DISPLAY"), m_x.display());
    RunningProgram hintro(m_x);
    hintro.inChild = [ignored] { ::signal(ignored, SIG_IGN); };
    QVERIFY(hintro.start(child));
    QVERIFY2(!hintro.window(kMainCaption).isEmpty(), qPrintable(hintro.why()));

    QVERIFY(hintro.signal(sent));
    if (ends) {
        QVERIFY2(hintro.finished(), "the program went on running");
        QCOMPARE(hintro.status(), 0);
        return;
    }
    // The system itself keeps it ignored (SigIgn of the process), so it cannot end the program.
    QFile status(QStringLiteral("/proc/%1/status").arg(hintro.pid()));
    QVERIFY(status.open(QIODevice::ReadOnly));
    QByteArray line;
    for (const QByteArray &field : status.readAll().split('\n'))
        if (field.startsWith("SigIgn:"))
            line = field;
    const quint64 ignoredMask = line.mid(7).trimmed().toULongLong(nullptr, 16);
    QVERIFY2(ignoredMask & (quint64(1) << (sent - 1)), line.constData());
    QVERIFY2(!hintro.finished(500), "the ignored signal ended the program");
    QVERIFY(!m_x.windowCalled(kMainCaption).isEmpty());
    QCOMPARE(hintro.end(), 0);
}

// Opening a document 200 times in a row through the window, with the real program start,
// leaves no process behind, no file open, and a window that still answers at once.
void tst_Robustness::manyStarts()
{
    constexpr int kStarts = 200;
    ChildSetup setup;
    const QString viewerShim = setup.addViewer(QStringLiteral("notepad.exe"), ShimEnd::AtOnce);
    setup.addDocument(QStringLiteral("hintro/doom.txt"), {});
    const QString document = setup.driveFolder() + QLatin1String("/hintro/doom.txt");
    StartEnvironment starts(setup);
    auto restore = qScopeGuard([] { unloadAllForms(); });

    // Any message box here means a start went wrong: its text is noted and it is closed.
    ModalWatcher watcher;

    auto *form = loadForm<Mainform>();
    auto *list = child<QListWidget>(*form, "ListGames");
    auto *button = child<QPushButton>(*form, "Command1");
    pick(child<QComboBox>(*form, "Combo1"), QStringLiteral("DOS"));
    clickEntry(list, QStringLiteral("Doom"));

    int openAtTen = 0;
    qint64 slowestMs = 0;
    QElapsedTimer clock;
    for (int i = 0; i < kStarts; ++i) {
        clock.start();
        if (i % 2)
            doubleClickEntry(list, QStringLiteral("Doom"));
        else
            QTest::mouseClick(button, Qt::LeftButton);
        slowestMs = std::max(slowestMs, clock.elapsed());
        QVERIFY2(watcher.seen.isEmpty(), qPrintable(QStringLiteral("start %1: %2").arg(i + 1).arg(watcher.seen.join(u' '))));
        if (i == 9) {
            QTRY_COMPARE_WITH_TIMEOUT(shimRecord(viewerShim).runs.size(), 10, 5000);
            openAtTen = openFileDescriptors();
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(shimRecord(viewerShim).runs.size(), kStarts, 20000);
    qInfo("%d starts, the slowest took %lld ms; %d file descriptors open after 10, %d after %d",
          kStarts, slowestMs, openAtTen, openFileDescriptors(), kStarts);

    for (const QString &line : shimRecord(viewerShim).runs)
        QCOMPARE(line.section(QLatin1Char(' '), 1), QStringLiteral("1 ") + document);
    QTRY_COMPARE_WITH_TIMEOUT(zombieChildren(), QList<qint64>(), 5000);
    QVERIFY2(openFileDescriptors() <= openAtTen,
             qPrintable(QStringLiteral("%1 file descriptors open, %2 after ten starts")
                            .arg(openFileDescriptors()).arg(openAtTen)));
    QVERIFY2(slowestMs < 1000, qPrintable(QStringLiteral("a start held the window for %1 ms").arg(slowestMs)));

    // The window still answers: a system picked now shows at once.
    pick(child<QComboBox>(*form, "Combo1"), QStringLiteral("Sega CD"));
    QCOMPARE(child<QLabel>(*form, "lblSystem")->text(), QStringLiteral("Sega CD"));
    QCOMPARE(list->count(), 13);
}

QTEST_MAIN(tst_Robustness)
#include "tst_robustness.moc"
