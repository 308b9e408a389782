// The built program's command line, run as a user would run it: help, version, usage errors,
// the toolkit's own options, and the platform the user chose.
#include "outside.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Where a standard stream of the program leads.
enum class Stream {
    Read,                   // a pipe the test reads
    FullDisk,               // /dev/full: every write fails with ENOSPC
    ClosedPipe,             // a pipe whose reading end is closed: every write fails with EPIPE
};
}

Q_DECLARE_METATYPE(Stream)

class tst_CommandLine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void usageError_data();
    void usageError();
    void toolkitOptionsKeepWorking_data();
    void toolkitOptionsKeepWorking();
    void toolkitOptionsWithEquals_data();
    void toolkitOptionsWithEquals();
    void chosenPlatformIsUsedWithDisplaySet();
    void writeErrors_data();
    void writeErrors();
    void openId_data();
    void openId();

private:
    QProcessEnvironment environment(bool withDisplay) const;
    struct Answer {
        bool ended = false;                        // by itself, within ten seconds
        int status = -1;
        QString out, err;
    };
    Answer answerTo(const QStringList &args, bool withDisplay) const;

    ChildSetup m_setup;                            // the program's folders; its drive folder has a space
    XServer m_x;
};

void tst_CommandLine::initTestCase()
{
    const QString failed = m_x.start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

QProcessEnvironment tst_CommandLine::environment(bool withDisplay) const
{
    QProcessEnvironment env = m_setup.env;
    env.remove(QStringLiteral("DISPLAY"));
    if (withDisplay)
        env.insert(QStringLiteral("DISPLAY"), m_x.display());
    env.insert(QStringLiteral("HINTRO_DRIVE_C"), m_setup.path(QStringLiteral("my drive")));
    return env;
}

tst_CommandLine::Answer tst_CommandLine::answerTo(const QStringList &args, bool withDisplay) const
{
    RunningProgram hintro;
    Answer answer;
    if (!hintro.start(environment(withDisplay), args))
        return answer;
    answer.ended = hintro.finished(10000) && hintro.status() != -1;
    answer.status = hintro.status();
    answer.out = QString::fromLocal8Bit(hintro.output());
    answer.err = hintro.errors();
    return answer;
}

void tst_CommandLine::answersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("withDisplay");
    QTest::addColumn<QString>("expected");         // what stdout begins with
    QTest::newRow("--help, no display")      << QStringList{ "--help" }    << false << "Usage: ";
    QTest::newRow("-h, no display")          << QStringList{ "-h" }        << false << "Usage: ";
    QTest::newRow("--help with a display")   << QStringList{ "--help" }    << true  << "Usage: ";
    QTest::newRow("--help-all, no display")  << QStringList{ "--help-all" } << false << "Usage: ";
    QTest::newRow("--version, no display")   << QStringList{ "--version" } << false << "hintro 1.1\n";
    QTest::newRow("-v, no display")          << QStringList{ "-v" }        << false << "hintro 1.1\n";
    QTest::newRow("--version with a display") << QStringList{ "--version" } << true << "hintro 1.1\n";
    QTest::newRow("after a toolkit option")  << QStringList{ "-style", "fusion", "--version" } << false << "hintro 1.1\n";
}

// Help and version answer on stdout and end with status 0, over ssh or in a bare terminal too.
void tst_CommandLine::answersWithoutDisplay()
{
    QFETCH(QStringList, args);
    QFETCH(bool, withDisplay);
    QFETCH(QString, expected);
    const Answer answer = answerTo(args, withDisplay);
    const QString &out = answer.out;

    QVERIFY2(answer.ended, "the program went on running");
    QCOMPARE(answer.status, 0);
    QCOMPARE(answer.err, QString());
    QVERIFY2(out.startsWith(expected), qPrintable(out));
    if (expected == QLatin1String("hintro 1.1\n")) {
        QCOMPARE(out, expected);
        return;
    }
    // What the program does, its options, and where the documents go: the drive folder it
    // uses now, HINTRO_DRIVE_C naming it.
    for (const char *line : { "  -h, --help ", "  --help-all ", "  -v, --version ", "  --list ",
                              "  --open <title> ", "  --system <system> ", "  --vocabulary " })
        QVERIFY2(out.contains(QLatin1String(line)), qPrintable(out));
    QVERIFY2(out.contains(QLatin1String("hint documents")), qPrintable(out));
    QVERIFY2(out.contains(QLatin1String("HINTRO_DRIVE_C")), qPrintable(out));
    QVERIFY2(out.contains(QLatin1String("hintro/")), qPrintable(out));
    QVERIFY2(out.contains(m_setup.path(QStringLiteral("my drive"))), qPrintable(out));
    // --help-all adds the toolkit's options; --help leaves them out.
    QCOMPARE(out.contains(QLatin1String("  --platform <")), args.first() == QLatin1String("--help-all"));
}

void tst_CommandLine::usageError_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("withDisplay");
    QTest::addColumn<QString>("named");            // what the one line names
    QTest::addColumn<QString>("line");             // the whole line, its newline left off
    const QString help = QStringLiteral("; try 'hintro --help'");
    QTest::newRow("unknown long option")          << QStringList{ "--bogus" }          << true  << "'--bogus'"
        << "hintro: unknown option '--bogus'" + help;
    QTest::newRow("unknown option, no display")   << QStringList{ "--bogus" }          << false << "'--bogus'"
        << "hintro: unknown option '--bogus'" + help;
    QTest::newRow("unknown single-dash option")   << QStringList{ "-x" }               << true  << "'-x'"
        << "hintro: unknown option '-x'" + help;
    QTest::newRow("a stray argument")             << QStringList{ "doom.txt" }         << true  << "'doom.txt'"
        << "hintro: unexpected argument 'doom.txt' (hintro takes none)" + help;
    QTest::newRow("stray after a toolkit option") << QStringList{ "-style", "fusion", "extra" } << true << "'extra'"
        << "hintro: unexpected argument 'extra' (hintro takes none)" + help;
    QTest::newRow("stray after --")               << QStringList{ "--", "--help" }     << true  << "'--help'"
        << "hintro: unexpected argument '--help' (hintro takes none)" + help;
    QTest::newRow("toolkit option, no value")     << QStringList{ "-platform" }        << true  << "'-platform'"
        << "hintro: missing value after '-platform'" + help;
    QTest::newRow("a value for --version")        << QStringList{ "--version=2" }      << true  << "'--version'"
        << "hintro: unexpected value after '--version'" + help;
    QTest::newRow("unknown option with a value")  << QStringList{ "--bogus=1" }        << true  << "'--bogus'"
        << "hintro: unknown option '--bogus'" + help;
    QTest::newRow("--open, no title")             << QStringList{ "--open" }           << false << "'--open'"
        << "hintro: missing value after '--open'" + help;
    QTest::newRow("a title of two words, unquoted") << QStringList{ "--open", "Sonic", "CD" } << false << "'CD'"
        << "hintro: unexpected argument 'CD' (a title of several words is one argument: quote it)" + help;
    QTest::newRow("--open twice")                 << QStringList{ "--open", "Doom", "--open=Brutal" } << false << "--open"
        << "hintro: --open takes one title" + help;
    QTest::newRow("--system twice")               << QStringList{ "--open", "Doom", "--system", "DOS", "--system=DOS" }
        << false << "--system" << "hintro: --system takes one system" + help;
    QTest::newRow("--system alone")               << QStringList{ "--system", "DOS" }  << false << "--system"
        << "hintro: --system goes with --open" + help;
    QTest::newRow("--list with --system")         << QStringList{ "--list", "--system", "DOS" } << false << "--system"
        << "hintro: --system goes with --open" + help;
    const QString oneAtATime = QStringLiteral("hintro: --list, --open, --vocabulary, --open-id, --find and --search go one at a time");
    QTest::newRow("--list and --vocabulary")      << QStringList{ "--list", "--vocabulary" } << true << "--vocabulary"
        << oneAtATime + help;
    QTest::newRow("--open and --vocabulary")      << QStringList{ "--vocabulary", "--open", "Doom" } << false << "--open"
        << oneAtATime + help;
    QTest::newRow("--list and --find")            << QStringList{ "--list", "--find", "doom" } << true << "--find"
        << oneAtATime + help;
    QTest::newRow("--find, no words")             << QStringList{ "--find" }           << true  << "--find"
        << "hintro: --find takes the words to look for" + help;
    QTest::newRow("--find, only its --")          << QStringList{ "--find", "--" }     << true  << "--find"
        << "hintro: --find takes the words to look for" + help;
    QTest::newRow("--search, no words")           << QStringList{ "--search" }         << true  << "--search"
        << "hintro: --search takes the words to look for" + help;
    QTest::newRow("--list and --search")          << QStringList{ "--list", "--search", "doom" } << true << "--search"
        << oneAtATime + help;
    QTest::newRow("--open-id twice")              << QStringList{ "--open-id", "DOS/Doom", "--open-id=DOS/Doom" }
        << false << "--open-id" << "hintro: --open-id takes one id" + help;
}

// A usage error: one line on stderr naming what is wrong and pointing to --help, status 2,
// nothing on stdout and no window.
void tst_CommandLine::usageError()
{
    QFETCH(QStringList, args);
    QFETCH(bool, withDisplay);
    QFETCH(QString, named);
    QFETCH(QString, line);
    const Answer answer = answerTo(args, withDisplay);
    const QString &err = answer.err;

    QVERIFY2(answer.ended, "the program went on running");
    QCOMPARE(answer.status, 2);
    QVERIFY2(err.startsWith(QLatin1String("hintro: ")), qPrintable(err));
    QVERIFY2(err.endsWith(QLatin1Char('\n')) && err.count(QLatin1Char('\n')) == 1, qPrintable(err));
    QVERIFY2(err.contains(named), qPrintable(err));
    QVERIFY2(err.contains(QLatin1String("hintro --help")), qPrintable(err));
    QCOMPARE(err, line + QLatin1Char('\n'));       // the whole line: no stray mark anywhere in it
    QCOMPARE(answer.out, QString());
    QCOMPARE(m_x.windowCalled(kMainCaption), QString());
}

void tst_CommandLine::toolkitOptionsKeepWorking_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("withDisplay");
    QTest::addColumn<QString>("said");             // all the toolkit says of them on stderr, as a pattern
    QTest::newRow("-display names the display")    << QStringList{ "-display", "DISPLAY" }         << false << "";
    QTest::newRow("--display, with -platform xcb") << QStringList{ "-platform", "xcb", "--display", "DISPLAY" } << false << "";
    QTest::newRow("-style")                        << QStringList{ "-style", "fusion" }            << true  << "";
    QTest::newRow("-style=")                       << QStringList{ "-style=fusion" }               << true  << "";
    QTest::newRow("-reverse and -name")            << QStringList{ "-reverse", "-name", "hints" }  << true  << "";
    QTest::newRow("-plugin given twice")           << QStringList{ "-plugin", "nosuch1", "-plugin", "nosuch2" } << true
        << "No such plugin for \\w+ \"nosuch1\"\nNo such plugin for \\w+ \"nosuch2\"\n";
}

// The toolkit takes its own options off the command line, each as often as given; the program
// starts as without them.
void tst_CommandLine::toolkitOptionsKeepWorking()
{
    QFETCH(QStringList, args);
    QFETCH(bool, withDisplay);
    QFETCH(QString, said);
    args.replaceInStrings(QStringLiteral("DISPLAY"), m_x.display());
    RunningProgram hintro(m_x);
    QVERIFY(hintro.start(environment(withDisplay), args));

    QVERIFY2(!hintro.window(kMainCaption).isEmpty(), qPrintable(hintro.why()));
    QCOMPARE(hintro.end(), 0);
    // The toolkit's own words, as a pattern of the whole of stderr: "" for nothing.
    const QString errors = hintro.errors();
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(said)).match(errors).hasMatch(), qPrintable(errors));
}

void tst_CommandLine::toolkitOptionsWithEquals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("withDisplay");
    QTest::addColumn<QString>("caption");          // of the window shown on the test's display; "" for offscreen
    QTest::addColumn<QString>("instance");         // its X11 instance name; "" unchecked
    QTest::addColumn<QString>("position");         // its top-left corner, "x,y"; "" unchecked
    QTest::newRow("-platform=offscreen, no display")  << QStringList{ "-platform=offscreen" }  << false << "" << "" << "";
    QTest::newRow("--platform=offscreen, no display") << QStringList{ "--platform=offscreen" } << false << "" << "" << "";
    QTest::newRow("-display=")                    << QStringList{ "-display=DISPLAY" }    << false << "Hintro! v1.1" << "" << "";
    QTest::newRow("--display=, --platform=xcb")   << QStringList{ "--platform=xcb", "--display=DISPLAY" } << false << "Hintro! v1.1" << "" << "";
    QTest::newRow("-name=")                       << QStringList{ "-name=hints" }          << true  << "Hintro! v1.1" << "hints" << "";
    QTest::newRow("-qwindowtitle=")               << QStringList{ "-qwindowtitle=Hints" }  << true  << "Hints" << "" << "";
    QTest::newRow("--title=")                     << QStringList{ "--title=Hints" }        << true  << "Hints" << "" << "";
    QTest::newRow("an = in the value")            << QStringList{ "-qwindowtitle=a=b" }    << true  << "a=b" << "" << "";
    QTest::newRow("-qwindowgeometry=")            << QStringList{ "-qwindowgeometry=300x200+10+20" } << true << "Hintro! v1.1" << "" << "10,20";
    QTest::newRow("-geometry=")                   << QStringList{ "-geometry=+30+40" }     << true  << "Hintro! v1.1" << "" << "30,40";
}

// A toolkit option written with "=" does what it does written with a space: -platform=offscreen
// runs with no display at all, -display=:N opens that display, and the first window gets the
// title, instance name or place given.
void tst_CommandLine::toolkitOptionsWithEquals()
{
    QFETCH(QStringList, args);
    QFETCH(bool, withDisplay);
    QFETCH(QString, caption);
    QFETCH(QString, instance);
    QFETCH(QString, position);
    args.replaceInStrings(QStringLiteral("DISPLAY"), m_x.display());
    RunningProgram hintro(m_x);
    QVERIFY(hintro.start(environment(withDisplay), args));

    QString window;
    if (caption.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(hasMapped(hintro.pid(), "libqoffscreen.so") || !hintro.running(), 10000);
    } else {
        // The main window shows first, then the About window in front of it.
        hintro.window(kAboutCaption);
        window = m_x.windowCalled(caption);
    }
    QVERIFY2(hintro.running(), qPrintable(hintro.why()));
    if (!caption.isEmpty())
        QVERIFY2(!window.isEmpty(), qPrintable(QStringLiteral("no window called %1").arg(caption)));
    if (!instance.isEmpty()) {
        bool read = false;
        const QString wmClass = m_x.tool(QStringLiteral("xprop"), { QStringLiteral("-id"), window, QStringLiteral("WM_CLASS") }, &read);
        QVERIFY2(read, qPrintable(wmClass));
        const QRegularExpressionMatch name = QRegularExpression(QStringLiteral("= \"([^\"]*)\"")).match(wmClass);
        QVERIFY2(name.hasMatch(), qPrintable(wmClass));
        QCOMPARE(name.captured(1), instance);
    }
    if (!position.isEmpty()) {
        const QString geometry = m_x.xdotool({ QStringLiteral("getwindowgeometry"), window });
        const QRegularExpressionMatch at = QRegularExpression(QStringLiteral("Position: (\\d+,\\d+)")).match(geometry);
        QVERIFY2(at.hasMatch(), qPrintable(geometry));
        QCOMPARE(at.captured(1), position);
    }
    QVERIFY(hintro.signal(SIGTERM));
    QVERIFY2(hintro.finished(), "SIGTERM did not end the program");
    QCOMPARE(hintro.status(), 0);
    const QString err = hintro.errors();
    QVERIFY2(!err.contains(QLatin1String("cannot open display")), qPrintable(err));
}

// With DISPLAY set, a platform the user chose is still the one used: on VNC the program
// serves its screen on the port given, and the X server shows no window of it.
void tst_CommandLine::chosenPlatformIsUsedWithDisplaySet()
{
    QTcpServer probe;                              // a port that is free now
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    QProcessEnvironment env = environment(true);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("vnc:size=800x600:port=%1").arg(port));
    // The VNC plugin leaves its screen allocated at exit; a sanitizer build is told it is not ours.
    QFile suppressions(m_setup.path(QStringLiteral("vnc.supp")));
    QVERIFY(suppressions.open(QIODevice::WriteOnly));
    suppressions.write("leak:libqvnc.so\n");
    suppressions.close();
    env.insert(QStringLiteral("LSAN_OPTIONS"), QLatin1String("suppressions=") + suppressions.fileName());
    RunningProgram hintro(m_x);
    QVERIFY(hintro.start(env));

    QTcpSocket viewer;
    QByteArray greeting;
    const auto greeted = [&] {
        viewer.abort();
        viewer.connectToHost(QHostAddress::LocalHost, port);
        if (!viewer.waitForConnected(500) || !viewer.waitForReadyRead(2000))
            return false;
        greeting = viewer.readAll();
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!hintro.running() || greeted(), 10000);
    QVERIFY2(greeting.startsWith("RFB "), qPrintable(hintro.why()));
    QCOMPARE(m_x.windowCalled(kMainCaption), QString());
    viewer.abort();
    QCOMPARE(hintro.end(), 0);
}

// The desktop's search's result opened exactly: the viewer, or the refusal in the window's box
// (answered with Return), or a line for an id that is no title's; no main window in any case.
void tst_CommandLine::openId_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("viewer");
    QTest::addColumn<bool>("box");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errors");
    const QString noViewer = QStringLiteral("hintro: Cannot start notepad.exe: there is no program of that name on "
                                            "PATH, and no xdg-open to stand in for it.\n");
    QTest::newRow("opens") << "Sega 32X/Doom " << true << false << 0 << "";
    QTest::newRow("refused, in the box") << "Sega 32X/Doom " << false << true << 1 << noViewer;
    QTest::newRow("the key exactly") << "Sega 32X/doom" << true << false << 2
                                     << "hintro: no list offers the search result 'Sega 32X/doom'\n";
    QTest::newRow("an id shown as text") << "DOS/\x1b[2J" << true << false << 2
                                         << "hintro: no list offers the search result 'DOS/\\e[2J'\n";
}

void tst_CommandLine::openId()
{
    QFETCH(QString, id);
    QFETCH(bool, viewer);
    QFETCH(bool, box);
    QFETCH(int, status);
    QFETCH(QString, errors);
    ChildSetup setup;
    setup.env.insert(QStringLiteral("DISPLAY"), m_x.display());
    setup.env.insert(QStringLiteral("PATH"), setup.viewerFolder());
    const QString shim = viewer ? setup.addViewer(QStringLiteral("notepad.exe"), ShimEnd::AtOnce) : QString();
    RunningProgram hintro;
    QVERIFY(hintro.start(setup.env, { QStringLiteral("--open-id"), id }));
    if (box) {
        QString message;
        QTRY_VERIFY2_WITH_TIMEOUT(!(message = m_x.windowCalled(QStringLiteral("hintro"))).isEmpty() || !hintro.running(),
                                  "no message came up", 10000);
        QVERIFY2(!message.isEmpty(), qPrintable(hintro.errors()));
        m_x.keyIn(message, QStringLiteral("Return"));
    }
    QVERIFY(hintro.finished(10000));
    QCOMPARE(hintro.status(), status);
    QCOMPARE(hintro.errors(), errors);
    if (viewer)
        QCOMPARE(shimRecord(shim).arguments,
                 status == 0 ? QStringList { setup.driveFolder() + QStringLiteral("/hintro/doom32x.txt") } : QStringList());
    QCOMPARE(m_x.windowCalled(kMainCaption), QString());
}

void tst_CommandLine::writeErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Stream>("out");
    QTest::addColumn<Stream>("err");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");          // all of stderr, when the test reads it
    QTest::addColumn<QString>("drive");            // HINTRO_DRIVE_C; "" for the test's own
    const QString full = QStringLiteral("hintro: write error: No space left on device\n");
    const QString broken = QStringLiteral("hintro: write error: Broken pipe\n");
    QTest::newRow("--help to a full disk")      << QStringList{ "--help" }     << Stream::FullDisk   << Stream::Read << 1 << full << QString();
    QTest::newRow("--help-all to a full disk")  << QStringList{ "--help-all" } << Stream::FullDisk   << Stream::Read << 1 << full << QString();
    QTest::newRow("--version to a full disk")   << QStringList{ "--version" }  << Stream::FullDisk   << Stream::Read << 1 << full << QString();
    QTest::newRow("--help into a closed pipe")  << QStringList{ "--help" }     << Stream::ClosedPipe << Stream::Read << 1 << broken << QString();
    QTest::newRow("--version into a closed pipe") << QStringList{ "--version" } << Stream::ClosedPipe << Stream::Read << 1 << broken << QString();
    QTest::newRow("--list to a full disk")      << QStringList{ "--list" }     << Stream::FullDisk   << Stream::Read << 1 << full << QString();
    // With a short drive folder the lines fit in the output's buffer: the disk refuses them only
    // as they are flushed, the last write.
    QTest::newRow("--list to a full disk, at its last write") << QStringList{ "--list" } << Stream::FullDisk << Stream::Read << 1
                                                              << full << QStringLiteral("/c");
    QTest::newRow("--list into a closed pipe")  << QStringList{ "--list" }     << Stream::ClosedPipe << Stream::Read << 1 << broken << QString();
    QTest::newRow("usage error, stderr a closed pipe") << QStringList{ "--bogus" } << Stream::Read << Stream::ClosedPipe << 2 << QString() << QString();
}

// Help or version text that cannot be written is an error, as with any command-line tool: one
// line on stderr naming it and status 1, never status 0 nor death by SIGPIPE. A usage error
// that cannot be told still ends with status 2.
void tst_CommandLine::writeErrors()
{
    QFETCH(QStringList, args);
    QFETCH(Stream, out);
    QFETCH(Stream, err);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QString, drive);
    QProcessEnvironment env = environment(false);
    if (!drive.isEmpty()) {
        env.insert(QStringLiteral("HINTRO_DRIVE_C"), drive);
        const ChildRun listed = runChild(QStringLiteral(HINTRO_BINARY), args, env);
        const qsizetype size = listed.output.join(QLatin1Char('\n')).toLocal8Bit().size() + 1;
        struct stat device;
        QCOMPARE(::stat("/dev/full", &device), 0);      // stdio's buffer is a block of the device
        QVERIFY2(size < device.st_blksize, "the lines no longer fit in one buffer: name a shorter drive folder");
    }
    RunningProgram hintro;
    hintro.inChild = [out, err] {
        ::signal(SIGPIPE, SIG_DFL);                // as a shell starts it
        const std::pair<int, Stream> streams[] = { { 1, out }, { 2, err } };
        for (const auto &[fd, stream] : streams) {
            if (stream == Stream::FullDisk) {
                const int full = ::open("/dev/full", O_WRONLY);
                ::dup2(full, fd);
                ::close(full);
            } else if (stream == Stream::ClosedPipe) {
                int pipe[2];
                if (::pipe(pipe) != 0)
                    ::_exit(127);
                ::close(pipe[0]);
                ::dup2(pipe[1], fd);
                ::close(pipe[1]);
            }
        }
    };
    QVERIFY(hintro.start(env, args));
    QVERIFY2(hintro.finished(10000), "the program went on running");

    QVERIFY2(hintro.status() != -1, "the program ended by a signal");
    QCOMPARE(hintro.status(), status);
    if (err == Stream::Read)
        QCOMPARE(hintro.errors(), message);
}

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
