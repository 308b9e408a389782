// What reaches a viewer that the built program starts, seen from outside: the user's
// environment and display, a document path that stays in the drive folder, where that folder
// is, which files a viewer gets, and what the user is told instead.
#include "about.h"
#include "mainform.h"
#include "support.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class tst_ViewerStart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void viewerGetsTheUserEnvironment_data();
    void viewerGetsTheUserEnvironment();
    void documentLinks_data();
    void documentLinks();
    void exactNameReadsNoFolder_data();
    void exactNameReadsNoFolder();
    void driveFolderFromTheStart_data();
    void driveFolderFromTheStart();
    void viewerGetsTheDisplayUsed_data();
    void viewerGetsTheDisplayUsed();
    void viewerGetsNoActivationToken_data();
    void viewerGetsNoActivationToken();
    void driveFolderWithARelativeHome_data();
    void driveFolderWithARelativeHome();
    void driveFolderWhereTheStartFolderIsGone();
    void driveFolderInBytesThatAreNoText();
    void onlyAReadableRegularFileIsOpened_data();
    void onlyAReadableRegularFileIsOpened();
    void viewerThatIsADanglingLink();
    void viewerIsAProgramFile_data();
    void viewerIsAProgramFile();
    void linksFollowedAsTheSystemDoes_data();
    void linksFollowedAsTheSystemDoes();
    void whyAViewerCannotStart_data();
    void whyAViewerCannotStart();
    void letterCaseAsOnTheDosDisk_data();
    void letterCaseAsOnTheDosDisk();

private:
    QString path(const QString &relative) const { return m_setup->path(relative); }
    QString shim() const { return path(QStringLiteral("bin/notepad.exe")); }
    QString xdgOpen() const { return path(QStringLiteral("bin/xdg-open")); }
    void makeFile(const QString &relative);
    QProcessEnvironment environment() const;
    // Starts the program and closes its start-up About window with OK.
    void startToMainWindow(const QProcessEnvironment &env, const QString &folder = {},
                           const QStringList &args = {});
    // Starts the program, closes its start-up About window with OK, and clicks the book.
    void startAndOpenVocabulary(const QProcessEnvironment &env, const QString &folder = {},
                                const QStringList &args = {});
    // As nobody, or as a user id that no other process has, for limits counted per user.
    void runAsAnotherUser(bool ownUserId = false);
    bool viewerStarted() const;
    // The program tells why it opens nothing: its box comes up, no viewer starts, and its
    // stderr has the box's text, one line that each pattern matches.
    void expectRefusal(const QStringList &patterns);
    void endProgram();

    XServer m_x;
    std::unique_ptr<ChildSetup> m_setup;           // the program's folders and environment
    ControlPoint m_ok, m_book, m_command1;         // About's OK; the main window's book and OK
    std::unique_ptr<RunningProgram> m_hintro;
    QString m_program;                             // the built program when ""
    std::function<void()> m_childSetUp;            // run in the program's process before it starts
    QString m_main;                                // the main window, once shown
    QString m_stderr;                              // the program's, once it has ended
};

void tst_ViewerStart::initTestCase()
{
    ignorePlatformLimits();
    m_ok = controlPoint<About>("Command1");
    m_book = controlPoint<Mainform>("Image3");
    m_command1 = controlPoint<Mainform>("Command1");
    const QString failed = m_x.start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void tst_ViewerStart::init()
{
    m_setup = std::make_unique<ChildSetup>();
    writeShimViewer(shim());
}

void tst_ViewerStart::cleanup()
{
    endProgram();
    for (const QString &viewer : { shim(), xdgOpen() })
        if (const qint64 pid = shimRecord(viewer).pid)
            ::kill(pid_t(pid), SIGKILL);
    m_program.clear();
    m_childSetUp = {};
    m_stderr.clear();
    m_setup.reset();
}

void tst_ViewerStart::makeFile(const QString &relative)
{
    QVERIFY(QDir().mkpath(QFileInfo(path(relative)).path()));
    QFile file(path(relative));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("hints\n");
}

QProcessEnvironment tst_ViewerStart::environment() const
{
    QProcessEnvironment env = m_setup->env;
    env.insert(QStringLiteral("DISPLAY"), m_x.display());
    return env;
}

void tst_ViewerStart::startToMainWindow(const QProcessEnvironment &env, const QString &folder,
                                        const QStringList &args)
{
    m_hintro = std::make_unique<RunningProgram>(m_x);
    m_hintro->folder = folder.isEmpty() ? m_setup->path() : folder;
    m_hintro->inChild = m_childSetUp;
    QVERIFY(m_hintro->start(env, args, m_program));
    // A program that cannot start ends at once; what it said is the reason.
    m_main = m_hintro->window(kMainCaption);
    QVERIFY2(!m_main.isEmpty(), qPrintable(m_hintro->why()));
    const QString about = m_hintro->window(kAboutCaption);
    QVERIFY2(!about.isEmpty(), qPrintable(m_hintro->why()));
    m_x.clickOn(about, m_ok);
    QVERIFY(m_hintro->windowGone(kAboutCaption));
}

void tst_ViewerStart::startAndOpenVocabulary(const QProcessEnvironment &env, const QString &folder,
                                             const QStringList &args)
{
    startToMainWindow(env, folder, args);
    if (QTest::currentTestFailed())
        return;
    m_x.clickOn(m_main, m_book);
}

// Root reads a file whatever its mode. Where the test runs as root, the program runs as the
// unprivileged user nobody, from a copy it can reach, with the test's folders made its own.
void tst_ViewerStart::runAsAnotherUser(bool ownUserId)
{
    if (::geteuid() != 0)
        return;
    const passwd *nobody = ::getpwnam("nobody");
    QVERIFY2(nobody, "there is no user nobody to run the program as");
    const uid_t uid = ownUserId ? uid_t(61000 + ::getpid() % 4000) : nobody->pw_uid;
    const gid_t gid = ownUserId ? gid_t(uid) : nobody->pw_gid;
    QVERIFY(QDir().mkpath(path(QStringLiteral("program"))));
    QVERIFY(QFile::copy(builtProgram(), path(QStringLiteral("program/hintro"))));
    m_program = path(QStringLiteral("program/hintro"));
    const std::filesystem::path root = QFile::encodeName(m_setup->path()).toStdString();
    QCOMPARE(::chown(root.c_str(), uid, gid), 0);
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root))
        QCOMPARE(::lchown(entry.path().c_str(), uid, gid), 0);
    QVERIFY(QFile::setPermissions(shim(), QFile::permissions(shim()) | QFileDevice::ExeOther | QFileDevice::ReadOther));
    m_childSetUp = [uid, gid] {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0) {
            constexpr char failed[] = "the test cannot become nobody\n";
            [[maybe_unused]] const ssize_t written = ::write(2, failed, sizeof failed - 1);
            ::_exit(127);
        }
    };
}

bool tst_ViewerStart::viewerStarted() const
{
    return shimRecord(shim()).pid != 0 || shimRecord(xdgOpen()).pid != 0;
}

void tst_ViewerStart::expectRefusal(const QStringList &patterns)
{
    QString box;
    QTRY_VERIFY2_WITH_TIMEOUT(!(box = m_x.windowCalled(kMessageCaption)).isEmpty() || viewerStarted(),
                              "no message came up", 5000);
    QVERIFY2(shimRecord(shim()).pid == 0, qPrintable(QStringLiteral("notepad.exe started on: ")
                                                     + shimRecord(shim()).arguments.join(u' ')));
    QVERIFY2(shimRecord(xdgOpen()).pid == 0, qPrintable(QStringLiteral("xdg-open started on: ")
                                                        + shimRecord(xdgOpen()).arguments.join(u' ')));
    m_x.keyIn(box, QStringLiteral("Return"));
    QVERIFY(m_hintro->windowGone(kMessageCaption));
    QVERIFY(!viewerStarted());

    endProgram();                                  // and with it, all it wrote
    const QStringList lines = m_stderr.split(u'\n');
    const bool told = std::ranges::any_of(lines, [&](const QString &line) {
        return line.startsWith(QLatin1String("hintro: "))
            && std::ranges::all_of(patterns, [&](const QString &pattern) {
                   return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption).match(line).hasMatch();
               });
    });
    QVERIFY2(told, qPrintable(QStringLiteral("no line \"hintro: ...\" with %1 on stderr, which had:\n%2")
                                  .arg(patterns.join(QLatin1String(", ")), m_stderr)));
}

void tst_ViewerStart::endProgram()
{
    if (!m_hintro)
        return;
    m_hintro->end();
    m_stderr = m_hintro->errors();
    m_hintro.reset();
}

void tst_ViewerStart::viewerGetsTheUserEnvironment_data()
{
    QTest::addColumn<QString>("platform");         // QT_QPA_PLATFORM the user set; "" for none
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no platform chosen")        << QString()               << QStringList();
    QTest::newRow("the user chose xcb")        << QStringLiteral("xcb")   << QStringList();
    QTest::newRow("toolkit options given")     << QString()               << QStringList{ "-style", "fusion" };
}

// The program sets variables for itself, such as its platform; a viewer gets exactly the
// environment the user started the program with (a Qt viewer on Wayland stays on Wayland).
// Of the descriptors, it gets the standard three: neither the program's own nor one the
// launcher left open (7, here).
void tst_ViewerStart::viewerGetsTheUserEnvironment()
{
    QFETCH(QString, platform);
    QFETCH(QStringList, args);
    makeFile(QStringLiteral("drive_c/hintro/vocab.txt"));
    m_childSetUp = [] {
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 7);
        ::close(null);
    };
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("HINTRO_TEST_NOTE"), QStringLiteral("two words"));
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    startAndOpenVocabulary(env, {}, args);
    QTRY_VERIFY2_WITH_TIMEOUT(shimRecord(shim()).pid != 0, "no viewer started", 5000);

    QStringList given = env.toStringList(), got = shimRecord(shim()).environment;
    given.removeIf(isShellVariable);
    got.removeIf(isShellVariable);
    given.sort();
    QCOMPARE(got, given);

    QCOMPARE(shimRecord(shim()).descriptors, (QList<int>{ 0, 1, 2 }));
}

void tst_ViewerStart::documentLinks_data()
{
    QTest::addColumn<QString>("target");           // of the link hintro/vocab.txt, as written
    QTest::addColumn<QString>("opened");           // what the viewer gets; "" when refused
    QTest::newRow("link out of the drive")  << "../../secret.txt"  << "";
    QTest::newRow("link to a host file")    << "/etc/passwd"       << "";
    QTest::newRow("link within the drive")  << "../shared/vocab.txt" << "drive_c/shared/vocab.txt";
}

// A link in the drive folder never sends the viewer out of it; one that stays inside serves as
// the file it leads to. A refused document gets a message, and nothing starts.
void tst_ViewerStart::documentLinks()
{
    QFETCH(QString, target);
    QFETCH(QString, opened);
    makeFile(QStringLiteral("secret.txt"));
    makeFile(QStringLiteral("drive_c/shared/vocab.txt"));
    QVERIFY(QDir().mkpath(path(QStringLiteral("drive_c/hintro"))));
    QVERIFY(QFile::link(target, path(QStringLiteral("drive_c/hintro/vocab.txt"))));
    startAndOpenVocabulary(environment());

    if (!opened.isEmpty()) {
        QTRY_VERIFY2_WITH_TIMEOUT(shimRecord(shim()).pid != 0, "no viewer started", 5000);
        QCOMPARE(shimRecord(shim()).arguments, QStringList{ path(opened) });
        return;
    }
    QString message;
    QTRY_VERIFY2_WITH_TIMEOUT(!(message = m_x.windowCalled(QStringLiteral("hintro"))).isEmpty()
                                  || shimRecord(shim()).pid != 0,
                              "no message came up", 5000);
    QCOMPARE(shimRecord(shim()).arguments, QStringList());
    m_x.keyIn(message, QStringLiteral("Return"));
    QTRY_VERIFY_WITH_TIMEOUT(m_x.windowCalled(QStringLiteral("hintro")).isEmpty(), 5000);
    QCOMPARE(shimRecord(shim()).arguments, QStringList());
}

void tst_ViewerStart::exactNameReadsNoFolder_data()
{
    QTest::addColumn<QString>("folder");           // in the drive folder
    QTest::addColumn<QString>("file");             // in that folder, for c:\hintro\vocab.txt
    QTest::addColumn<bool>("read");                // whether a folder's listing is read
    QTest::newRow("names spelled exactly")  << "hintro" << "vocab.txt" << false;
    QTest::newRow("file in other case")     << "hintro" << "VOCAB.TXT" << true;
    QTest::newRow("folder in other case")   << "HINTRO" << "vocab.txt" << true;
}

// A name spelled exactly costs one lookup: no folder is listed, however many files it holds.
// Only a name in another case needs the listing. The kernel reports each opening of a folder.
void tst_ViewerStart::exactNameReadsNoFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(bool, read);
    makeFile(QStringLiteral("drive_c/%1/%2").arg(folder, file));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    auto closeWatch = qScopeGuard([&] { ::close(watch); });
    for (const QString &watched : { QStringLiteral("drive_c"), QStringLiteral("drive_c/") + folder })
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(path(watched)).constData(), IN_OPEN) >= 0);

    startAndOpenVocabulary(environment());
    QTRY_VERIFY2_WITH_TIMEOUT(shimRecord(shim()).pid != 0, "no viewer started", 5000);
    QCOMPARE(shimRecord(shim()).arguments, QStringList{ path(QStringLiteral("drive_c/%1/%2").arg(folder, file)) });

    int folderOpenings = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char *at = buffer; at < buffer + got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            if (event->len == 0)                   // the watched folder itself, not an entry in it
                ++folderOpenings;
            at += sizeof(inotify_event) + event->len;
        }
    }
    QCOMPARE(folderOpenings > 0, read);
}

void tst_ViewerStart::driveFolderFromTheStart_data()
{
    QTest::addColumn<QString>("driveC");           // HINTRO_DRIVE_C as the user wrote it
    QTest::addColumn<QString>("expected");         // the drive folder, within the test's folder
    QTest::newRow("relative")                << "dos/c"            << "start/dos/c";
    QTest::newRow("relative, up and back")   << "../start/./dos/c" << "start/dos/c";
    QTest::newRow("home folder")             << "~/dos/c"          << "home/dos/c";
    QTest::newRow("the home folder itself")  << "~"                << "home";
    QTest::newRow("absolute")                << "ROOT/abs/c"       << "abs/c";
    // link and start/link lead to real/sub: ".." after them is real/.
    QTest::newRow("through a link, then up")           << "ROOT/link/../c" << "real/c";
    QTest::newRow("relative, through a link, then up") << "link/../c"      << "real/c";
}

// A relative HINTRO_DRIVE_C is taken against the folder the program was started in, and a
// leading ~/ is the home folder, as a desktop entry's Exec=env HINTRO_DRIVE_C=~/dos/c means it.
// ".." is taken as the system takes it: up from where a link has led.
void tst_ViewerStart::driveFolderFromTheStart()
{
    QFETCH(QString, driveC);
    QFETCH(QString, expected);
    makeFile(expected + QLatin1String("/hintro/vocab.txt"));
    QVERIFY(QDir().mkpath(path(QStringLiteral("start"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("home"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("real/sub"))));
    for (const QString &link : { QStringLiteral("link"), QStringLiteral("start/link") })
        QVERIFY(QFile::link(path(QStringLiteral("real/sub")), path(link)));
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("HINTRO_DRIVE_C"), driveC.replace(QLatin1String("ROOT"), m_setup->path()));
    env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    startAndOpenVocabulary(env, path(QStringLiteral("start")));

    QTRY_VERIFY2_WITH_TIMEOUT(shimRecord(shim()).pid != 0, "no viewer started", 5000);
    QCOMPARE(shimRecord(shim()).arguments, QStringList{ path(expected + QLatin1String("/hintro/vocab.txt")) });
}

void tst_ViewerStart::viewerGetsTheDisplayUsed_data()
{
    QTest::addColumn<bool>("displaySet");          // whether DISPLAY names another display
    QTest::addColumn<QStringList>("args");         // DISPLAY stands for the test's own display
    QTest::newRow("-display, DISPLAY unset")       << false << QStringList{ "-display", "DISPLAY" };
    QTest::newRow("-display over DISPLAY")         << true  << QStringList{ "-display", "DISPLAY" };
    QTest::newRow("--display, DISPLAY unset")      << false << QStringList{ "--display", "DISPLAY" };
    QTest::newRow("-display=, DISPLAY unset")      << false << QStringList{ "-display=DISPLAY" };
    QTest::newRow("-display= over DISPLAY")        << true  << QStringList{ "-display=DISPLAY" };
}

// The display the program shows on is the one its viewers open on: given on the command line,
// it reaches the viewer as DISPLAY, in place of the one the user's environment has or lacks.
void tst_ViewerStart::viewerGetsTheDisplayUsed()
{
    QFETCH(bool, displaySet);
    QFETCH(QStringList, args);
    makeFile(QStringLiteral("drive_c/hintro/vocab.txt"));
    QProcessEnvironment env = environment();
    env.remove(QStringLiteral("DISPLAY"));
    if (displaySet)
        env.insert(QStringLiteral("DISPLAY"), freeDisplay());
    args.replaceInStrings(QStringLiteral("DISPLAY"), m_x.display());
    startAndOpenVocabulary(env, {}, args);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY2_WITH_TIMEOUT(shimRecord(shim()).pid != 0, "no viewer started", 5000);

    const QStringList display = shimRecord(shim()).environment.filter(QRegularExpression(QStringLiteral("^DISPLAY=")));
    QCOMPARE(display.isEmpty() ? QStringLiteral("DISPLAY unset") : display.join(u' '),
             QStringLiteral("DISPLAY=") + m_x.display());
}

void tst_ViewerStart::viewerGetsNoActivationToken_data()
{
    QTest::addColumn<QStringList>("tokens");       // given to the program, NAME=value
    QTest::newRow("startup notification id")  << QStringList{ "DESKTOP_STARTUP_ID=launcher-1-host-hintro-0_TIME42" };
    QTest::newRow("activation token")         << QStringList{ "XDG_ACTIVATION_TOKEN=token-of-the-launcher" };
    QTest::newRow("both")                     << QStringList{ "DESKTOP_STARTUP_ID=launcher-2-host-hintro-0_TIME43",
                                                              "XDG_ACTIVATION_TOKEN=second-token" };
}

// A launcher's token stands for the one start it made, and the program's own windows use it
// up; a viewer started later would claim a start that was never its own. Every other variable
// reaches the viewer as it came.
void tst_ViewerStart::viewerGetsNoActivationToken()
{
    QFETCH(QStringList, tokens);
    makeFile(QStringLiteral("drive_c/hintro/vocab.txt"));
    QProcessEnvironment env = environment();
    for (const QString &token : tokens)
        env.insert(token.section(u'=', 0, 0), token.section(u'=', 1));
    startAndOpenVocabulary(env);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY2_WITH_TIMEOUT(shimRecord(shim()).pid != 0, "no viewer started", 5000);

    QStringList expected = env.toStringList(), got = shimRecord(shim()).environment;
    for (const QString &token : tokens)
        QVERIFY2(!got.contains(token), qPrintable(QStringLiteral("the viewer got ") + token));
    expected.removeIf([&](const QString &assignment) { return tokens.contains(assignment) || isShellVariable(assignment); });
    got.removeIf(isShellVariable);
    expected.sort();
    QCOMPARE(got, expected);
}

void tst_ViewerStart::driveFolderWithARelativeHome_data()
{
    QTest::addColumn<QString>("dataHome");         // XDG_DATA_HOME; "" for unset
    QTest::addColumn<QString>("driveC");           // HINTRO_DRIVE_C; "" for unset
    QTest::addColumn<QString>("expected");         // the drive folder, within the user's home
    QTest::newRow("relative HOME")                    << ""        << ""        << ".local/share/hintro/drive_c";
    QTest::newRow("relative HOME and XDG_DATA_HOME")  << "reldata" << ""        << ".local/share/hintro/drive_c";
    QTest::newRow("relative HOME, drive under ~/")    << ""        << "~/dos/c" << "dos/c";
}

// A HOME that is no absolute path names no folder; the home folder is then the one the user
// database has for the user, and the drive folder lies within it. The database is the test's
// own, so that the documents of whoever runs the test are not found.
void tst_ViewerStart::driveFolderWithARelativeHome()
{
    QFETCH(QString, dataHome);
    QFETCH(QString, driveC);
    QFETCH(QString, expected);
    const QString home = path(QStringLiteral("database-home"));
    QVERIFY(QDir().mkpath(home + u'/' + expected + QLatin1String("/hintro")));
    makeFile(QStringLiteral("database-home/") + expected + QLatin1String("/hintro/vocab.txt"));
    const QStringList command = withUserDatabaseHome(home, m_program);
    m_program = command.first();
    const QString drive = QDir::cleanPath(home + u'/' + expected);
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("HOME"), QStringLiteral("relhome"));
    env.remove(QStringLiteral("HINTRO_DRIVE_C"));
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    if (!dataHome.isEmpty())
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    if (!driveC.isEmpty())
        env.insert(QStringLiteral("HINTRO_DRIVE_C"), driveC);

    startAndOpenVocabulary(env, {}, command.mid(1));
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY2_WITH_TIMEOUT(shimRecord(shim()).pid != 0, "no viewer started", 5000);
    QCOMPARE(shimRecord(shim()).arguments, QStringList{ drive + QLatin1String("/hintro/vocab.txt") });

    RunningProgram help;                           // says the same folder
    help.folder = m_setup->path();
    QVERIFY(help.start(env, command.mid(1) + QStringList{ QStringLiteral("--help") }, command.first()));
    QVERIFY(help.finished(10000));
    const QString shown = QString::fromLocal8Bit(help.output());
    const QRegularExpression folder(QStringLiteral("(^|\\s)%1/hintro/?(\\s|$)").arg(QRegularExpression::escape(drive)),
                                    QRegularExpression::MultilineOption);
    QVERIFY2(folder.match(shown).hasMatch(), qPrintable(shown));
}

// A relative HINTRO_DRIVE_C needs the folder the program started in. Where that folder has
// been deleted, there is no absolute drive folder: a document gets a message that says so, and
// nothing is started on a path that would mean another place.
void tst_ViewerStart::driveFolderWhereTheStartFolderIsGone()
{
    QVERIFY(QDir().mkpath(path(QStringLiteral("gone"))));
    makeFile(QStringLiteral("dos/c/hintro/vocab.txt"));            // taken against the test's folder
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("HINTRO_DRIVE_C"), QStringLiteral("dos/c"));
    const QByteArray gone = QFile::encodeName(path(QStringLiteral("gone")));
    m_childSetUp = [gone] {                        // it starts in the folder, which then goes
        if (::chdir(gone.constData()) != 0 || ::rmdir(gone.constData()) != 0) {
            constexpr char failed[] = "the test cannot remove the start folder\n";
            [[maybe_unused]] const ssize_t written = ::write(2, failed, sizeof failed - 1);
            ::_exit(127);
        }
    };
    startToMainWindow(env);
    if (QTest::currentTestFailed())
        return;
    char cwd[4096] = {};
    QVERIFY(::readlink(qPrintable(QStringLiteral("/proc/%1/cwd").arg(m_hintro->pid())), cwd, sizeof cwd - 1) > 0);
    QCOMPARE(QFile::decodeName(cwd), path(QStringLiteral("gone")) + QLatin1String(" (deleted)"));
    m_x.clickOn(m_main, m_book);

    expectRefusal({ QStringLiteral("drive folder"), QRegularExpression::escape(QStringLiteral("dos/c")) });
}

// File names on this system are bytes. A drive folder whose name is no UTF-8 text, as left by
// an archive from an older system, still reaches the viewer byte for byte.
void tst_ViewerStart::driveFolderInBytesThatAreNoText()
{
    const QByteArray drive = QFile::encodeName(m_setup->path()) + "/caf\xe9";
    QCOMPARE(::mkdir(drive.constData(), 0755), 0);
    auto removeDrive = qScopeGuard([&] { std::filesystem::remove_all(drive.toStdString()); });
    QCOMPARE(::mkdir((drive + "/hintro").constData(), 0755), 0);
    const int document = ::open((drive + "/hintro/vocab.txt").constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(document >= 0);
    ::close(document);

    // The environment keeps a variable's bytes as they are where it reads them from this
    // process; a value set as text would be encoded.
    qputenv("HINTRO_DRIVE_C", drive);
    QProcessEnvironment driveOnly = QProcessEnvironment::systemEnvironment();
    qunsetenv("HINTRO_DRIVE_C");
    for (const QString &name : driveOnly.keys())
        if (name != QLatin1String("HINTRO_DRIVE_C"))
            driveOnly.remove(name);
    QProcessEnvironment env = environment();
    env.insert(driveOnly);
    startAndOpenVocabulary(env);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY2_WITH_TIMEOUT(shimRecord(shim()).pid != 0, "no viewer started", 5000);

    // The shim writes each argument's bytes on a line of its own, after its process id and
    // the argument count.
    QFile args(shim() + QLatin1String(".args"));
    QVERIFY(args.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = args.readAll().split('\n');
    QFile recorded(shim() + QLatin1String(".env"));
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    QVERIFY2(recorded.readAll().split('\n').contains("HINTRO_DRIVE_C=" + drive), "the program was not given the bytes");
    QCOMPARE(lines.value(1), QByteArray("1"));
    QCOMPARE(lines.mid(2, lines.size() - 3), QList<QByteArray>{ drive + "/hintro/vocab.txt" });
}

void tst_ViewerStart::onlyAReadableRegularFileIsOpened_data()
{
    QTest::addColumn<QString>("document");         // what hintro/vocab.txt is
    QTest::addColumn<bool>("otherUser");           // the program runs unprivileged
    QTest::addColumn<QString>("opened");           // what the viewer gets; "" when refused
    QTest::addColumn<QStringList>("message");      // patterns its line on stderr matches
    QTest::newRow("a file")                      << "file"      << false << "drive_c/hintro/vocab.txt" << QStringList();
    QTest::newRow("a file, unprivileged")        << "file"      << true  << "drive_c/hintro/vocab.txt" << QStringList();
    QTest::newRow("an unreadable file")          << "unreadable" << true << "" << QStringList{ "cannot read", "Permission denied" };
    QTest::newRow("a folder")                    << "folder"    << false << "" << QStringList{ "vocab\\.txt" };
    QTest::newRow("a link to a folder")          << "folderlink" << false << "" << QStringList{ "vocab\\.txt" };
    QTest::newRow("a FIFO")                      << "fifo"      << false << "" << QStringList{ "vocab\\.txt" };
    QTest::newRow("a socket")                    << "socket"    << false << "" << QStringList{ "vocab\\.txt" };
    QTest::newRow("a device node")               << "device"    << false << "" << QStringList{ "vocab\\.txt" };
    QTest::newRow("a link to a device node")     << "devicelink" << false << "" << QStringList{ "vocab\\.txt" };
    QTest::newRow("40 links, as the system follows") << "links40" << false << "drive_c/hintro/real.txt" << QStringList();
    QTest::newRow("41 links, with no loop")      << "links41"   << false << "" << QStringList{ "too many (levels of )?symbolic links" };
}

// A viewer gets only a regular file, after its links, that the user can read; anything else
// gets a message with the real reason, and nothing starts.
void tst_ViewerStart::onlyAReadableRegularFileIsOpened()
{
    QFETCH(QString, document);
    QFETCH(bool, otherUser);
    QFETCH(QString, opened);
    QFETCH(QStringList, message);
    const QString vocab = path(QStringLiteral("drive_c/hintro/vocab.txt"));
    const QByteArray vocabBytes = QFile::encodeName(vocab);
    QVERIFY(QDir().mkpath(path(QStringLiteral("drive_c/hintro"))));
    if (document == QLatin1String("file")) {
        makeFile(QStringLiteral("drive_c/hintro/vocab.txt"));
    } else if (document == QLatin1String("unreadable")) {
        makeFile(QStringLiteral("drive_c/hintro/vocab.txt"));
        QVERIFY(QFile::setPermissions(vocab, {}));
    } else if (document == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(vocab));
    } else if (document == QLatin1String("folderlink")) {
        QVERIFY(QDir().mkpath(path(QStringLiteral("drive_c/shared"))));
        QVERIFY(QFile::link(QStringLiteral("../shared"), vocab));
    } else if (document == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(vocabBytes.constData(), 0644), 0);
    } else if (document == QLatin1String("socket")) {
        const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(listening >= 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(vocabBytes.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, vocabBytes.constData(), vocabBytes.size());
        const int bound = ::bind(listening, reinterpret_cast<const sockaddr *>(&address), sizeof address);
        ::close(listening);                        // the socket's file stays
        QCOMPARE(bound, 0);
    } else if (document == QLatin1String("device") || document == QLatin1String("devicelink")) {
        // The same device as /dev/null, made inside the drive folder.
        const bool linked = document == QLatin1String("devicelink");
        const QString node = linked ? path(QStringLiteral("drive_c/null")) : vocab;
        if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("device nodes cannot be made here");
        if (linked)
            QVERIFY(QFile::link(QStringLiteral("../null"), vocab));
    } else if (document.startsWith(QLatin1String("links"))) {
        // vocab.txt -> l1 -> ... -> real.txt, each link in the same folder
        const int links = document.mid(5).toInt();
        makeFile(QStringLiteral("drive_c/hintro/real.txt"));
        for (int i = 0; i < links; ++i) {
            const QString from = i == 0 ? QStringLiteral("vocab.txt") : QStringLiteral("l%1").arg(i);
            const QString to = i == links - 1 ? QStringLiteral("real.txt") : QStringLiteral("l%1").arg(i + 1);
            QVERIFY(QFile::link(to, path(QStringLiteral("drive_c/hintro/") + from)));
        }
    }
    QProcessEnvironment env = environment();
    if (otherUser) {
        QVERIFY(QDir().mkpath(path(QStringLiteral("home"))));
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        runAsAnotherUser();
        if (QTest::currentTestFailed())
            return;
    }
    startAndOpenVocabulary(env);
    if (QTest::currentTestFailed())
        return;

    if (!opened.isEmpty()) {
        QTRY_VERIFY2_WITH_TIMEOUT(shimRecord(shim()).pid != 0, "no viewer started", 5000);
        QCOMPARE(shimRecord(shim()).arguments, QStringList{ path(opened) });
        return;
    }
    expectRefusal(message);
}

// A notepad.exe on PATH that is a link to nothing is there, but broken: the user is told so,
// and xdg-open does not stand in for a viewer the user has put there.
void tst_ViewerStart::viewerThatIsADanglingLink()
{
    makeFile(QStringLiteral("drive_c/hintro/vocab.txt"));
    QVERIFY(QFile::remove(shim()));
    QVERIFY(QFile::link(path(QStringLiteral("bin/uninstalled-viewer")), shim()));
    writeShimViewer(xdgOpen());
    startAndOpenVocabulary(environment());
    if (QTest::currentTestFailed())
        return;

    expectRefusal({ QStringLiteral("notepad\\.exe"), QStringLiteral("dangling|does not exist") });
}

void tst_ViewerStart::viewerIsAProgramFile_data()
{
    QTest::addColumn<QString>("first");            // what is called notepad.exe in a folder before bin/
    QTest::addColumn<bool>("shimToo");             // bin/ holds the shim notepad.exe as well
    QTest::addColumn<QString>("started");          // the shim that starts, in bin/
    QTest::newRow("a folder, then the viewer")       << "folder" << true  << "notepad.exe";
    QTest::newRow("a file that cannot run, then it") << "file"   << true  << "notepad.exe";
    QTest::newRow("only a folder of that name")      << "folder" << false << "xdg-open";
}

// Only a program file is a viewer: a folder or a file without the right to run it called
// notepad.exe earlier on PATH is passed over, as a shell passes over it.
void tst_ViewerStart::viewerIsAProgramFile()
{
    QFETCH(QString, first);
    QFETCH(bool, shimToo);
    QFETCH(QString, started);
    makeFile(QStringLiteral("drive_c/hintro/vocab.txt"));
    if (first == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path(QStringLiteral("first/notepad.exe/inside"))));
    else
        makeFile(QStringLiteral("first/notepad.exe"));
    if (!shimToo)
        QVERIFY(QFile::remove(shim()));
    writeShimViewer(xdgOpen());
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("PATH"), path(QStringLiteral("first")) + u':' + env.value(QStringLiteral("PATH")));
    startAndOpenVocabulary(env);
    if (QTest::currentTestFailed())
        return;

    const QString viewer = path(u"bin/"_s + started);
    QTRY_VERIFY2_WITH_TIMEOUT(shimRecord(viewer).pid != 0, qPrintable(started + u" did not start"_s), 5000);
    QCOMPARE(shimRecord(viewer).arguments, QStringList{ path(QStringLiteral("drive_c/hintro/vocab.txt")) });
}

namespace {
// "l*3" as "l/l/l": a path of that one name, so many times over.
QString expanded(const QString &target)
{
    static const QRegularExpression repeated(QStringLiteral("([^/*]+)\\*(\\d+)"));
    QString result = target;
    for (QRegularExpressionMatch m; (m = repeated.match(result)).hasMatch();) {
        QStringList names;
        for (int i = 0; i < m.captured(2).toInt(); ++i)
            names.append(m.captured(1));
        result.replace(m.capturedStart(), m.capturedLength(), names.join(u'/'));
    }
    return result;
}

// "from>to" for each link of a ring of `length` links that starts at vocab.txt.
QStringList ring(int length)
{
    QStringList links;
    for (int i = 0; i < length; ++i)
        links.append(QStringLiteral("%1>%2").arg(i == 0 ? QStringLiteral("vocab.txt") : QStringLiteral("r%1").arg(i),
                                                 i == length - 1 ? QStringLiteral("vocab.txt") : QStringLiteral("r%1").arg(i + 1)));
    return links;
}

// The processes and threads whose real user is `uid`, as the system counts them for its limit.
int tasksOf(uid_t uid)
{
    int tasks = 0;
    for (const QString &process : QDir(QStringLiteral("/proc")).entryList({ QStringLiteral("[0-9]*") }, QDir::Dirs))
        for (const QString &task : QDir(QStringLiteral("/proc/%1/task").arg(process)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile status(QStringLiteral("/proc/%1/task/%2/status").arg(process, task));
            if (status.open(QIODevice::ReadOnly)
                && status.readAll().contains(QStringLiteral("\nUid:\t%1\t").arg(uid).toLatin1()))
                ++tasks;
        }
    return tasks;
}
} // namespace

void tst_ViewerStart::linksFollowedAsTheSystemDoes_data()
{
    QTest::addColumn<QStringList>("links");        // "name>target" in the drive's hintro/; "l*3" is "l/l/l"
    QTest::addColumn<QString>("opened");           // what the viewer gets, in the drive folder; "" refused
    QTest::addColumn<QStringList>("message");      // patterns its line on stderr matches
    const QStringList loop = { QStringLiteral("go round in a loop") };
    const QStringList tooMany = { QStringLiteral("more than 40 symbolic links"), QStringLiteral("too many symbolic links") };
    QTest::newRow("a folder link into itself, 200 deep")
        << QStringList{ "vocab.txt>l*200", "l>l*200" } << "" << loop;
    QTest::newRow("a folder link into itself, 800 deep")
        << QStringList{ "vocab.txt>l*800", "l>l*800" } << "" << loop;
    QTest::newRow("a link to itself through its folder")
        << QStringList{ "vocab.txt>../hintro/vocab.txt" } << "" << loop;
    QTest::newRow("two links to each other")
        << QStringList{ "vocab.txt>a", "a>vocab.txt" } << "" << loop;
    // Each x leads to its own folder and is done with; the walk counts every one of them.
    QTest::newRow("40 links in all, each done with")
        << QStringList{ "vocab.txt>x*39/real.txt", "x>." } << "hintro/real.txt" << QStringList();
    QTest::newRow("41 links in all, each done with")
        << QStringList{ "vocab.txt>x*40/real.txt", "x>." } << "" << tooMany;
    QTest::newRow("a folder link in every component, 41 in all")
        << QStringList{ "vocab.txt>d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/real.txt",
                        "d>../hintro" } << "" << tooMany;
    // A ring longer than the system follows is cut short before it comes round.
    QTest::newRow("a ring of 50 links") << ring(50) << "" << tooMany;
}

// Links are followed as the kernel follows them: at most 40 in one walk, however they nest,
// and at once, within the memory of the path. A link met again inside its own target goes
// round in a loop; a walk through more than 40 links otherwise has too many.
void tst_ViewerStart::linksFollowedAsTheSystemDoes()
{
    QFETCH(QStringList, links);
    QFETCH(QString, opened);
    QFETCH(QStringList, message);
    makeFile(QStringLiteral("drive_c/hintro/real.txt"));
    for (const QString &link : links)
        QVERIFY2(QFile::link(expanded(link.section(u'>', 1)), path(QStringLiteral("drive_c/hintro/") + link.section(u'>', 0, 0))),
                 qPrintable(link));
    startToMainWindow(environment());
    if (QTest::currentTestFailed())
        return;
    const qint64 pid = m_hintro->pid();
    const qint64 cpuBefore = processStat(pid).cpuMs;
    const qint64 peakBefore = peakMemoryKb(pid);
    m_x.clickOn(m_main, m_book);

    if (!opened.isEmpty()) {
        QTRY_VERIFY2_WITH_TIMEOUT(shimRecord(shim()).pid != 0, "no viewer started", 5000);
        QCOMPARE(shimRecord(shim()).arguments, QStringList{ path(QStringLiteral("drive_c/") + opened) });
    } else {
        QTRY_VERIFY2_WITH_TIMEOUT(!m_x.windowCalled(QStringLiteral("hintro")).isEmpty() || viewerStarted(),
                                  "no message came up", 5000);
    }
    const qint64 cpu = processStat(pid).cpuMs - cpuBefore;
    const qint64 grown = peakMemoryKb(pid) - peakBefore;
    QVERIFY2(cpu < 1000, qPrintable(QStringLiteral("the program took %1 ms of processor time").arg(cpu)));
    QVERIFY2(grown < 20 * 1024, qPrintable(QStringLiteral("the program's peak memory grew by %1 KiB").arg(grown)));
    if (opened.isEmpty())
        expectRefusal(message);
}

void tst_ViewerStart::whyAViewerCannotStart_data()
{
    QTest::addColumn<QString>("viewer");           // what notepad.exe on PATH is, or what its start meets
    QTest::addColumn<QString>("driveFolder");      // within the test's folder
    QTest::addColumn<QStringList>("message");      // patterns its line on stderr matches; none: it starts
    QTest::newRow("links on PATH that go round")
        << "loop" << "drive_c"
        << QStringList{ R"(^hintro: Cannot start notepad\.exe: .*/bin/notepad\.exe on PATH is a symbolic link that goes round in a loop\.$)" };
    QTest::newRow("links on PATH, 41 of them")
        << "links41" << "drive_c"
        << QStringList{ R"(^hintro: Cannot start notepad\.exe: .*/bin/notepad\.exe on PATH is a symbolic link that leads through more than 40 symbolic links)" };
    QTest::newRow("no process left for the viewer")
        << "processes" << "drive_c"
        << QStringList{ R"(^hintro: Cannot start notepad\.exe \(.*/bin/notepad\.exe\): Resource temporarily unavailable\.$)" };
    QTest::newRow("a script with no #! line")
        << "script" << "drive_c" << QStringList();
    QTest::newRow("a script with no #! line, in a folder a shell would read")
        << "script" << R"(it's "$HOME"; `x` * \n)" << QStringList();
}

// A viewer that cannot start is told with the system's own reason; a script with no #! line
// is run by /bin/sh, as a shell would run it, with the document path its one argument.
void tst_ViewerStart::whyAViewerCannotStart()
{
    QFETCH(QString, viewer);
    QFETCH(QString, driveFolder);
    QFETCH(QStringList, message);
    makeFile(driveFolder + QLatin1String("/hintro/vocab.txt"));
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("HINTRO_DRIVE_C"), path(driveFolder));
    if (viewer == QLatin1String("loop")) {
        QVERIFY(QFile::remove(shim()));
        QVERIFY(QFile::link(QStringLiteral("a"), shim()));
        QVERIFY(QFile::link(QStringLiteral("notepad.exe"), path(QStringLiteral("bin/a"))));
    } else if (viewer == QLatin1String("links41")) {
        QVERIFY(QFile::rename(shim(), path(QStringLiteral("bin/real-viewer"))));
        for (int i = 0; i < 41; ++i)
            QVERIFY(QFile::link(i == 40 ? QStringLiteral("real-viewer") : QStringLiteral("v%1").arg(i + 1),
                                i == 0 ? shim() : path(QStringLiteral("bin/v%1").arg(i))));
    } else if (viewer == QLatin1String("script")) {
        QFile script(shim());
        QVERIFY(script.open(QIODevice::ReadWrite));
        const QByteArray text = script.readAll();
        QVERIFY(text.startsWith("#!"));
        QVERIFY(script.resize(0));
        script.write(text.mid(text.indexOf('\n') + 1));
    } else if (viewer == QLatin1String("processes")) {
        QVERIFY(QDir().mkpath(path(QStringLiteral("home"))));
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        runAsAnotherUser(true);
        if (QTest::currentTestFailed())
            return;
    }
    startToMainWindow(env);
    if (QTest::currentTestFailed())
        return;
    if (viewer == QLatin1String("processes")) {
        // One more process than the program has now: its first fork is made, the second is not.
        const pid_t pid = pid_t(m_hintro->pid());
        const uid_t uid = QFileInfo(QStringLiteral("/proc/%1").arg(pid)).ownerId();
        const rlim_t most = rlim_t(tasksOf(uid) + 1);
        if (::geteuid() == uid) {
            const rlimit limit = { most, most };
            QCOMPARE(::prlimit(pid, RLIMIT_NPROC, &limit, nullptr), 0);
        } else {
            // Root may lack the right to set another user's limits; that user has it.
            const QString missing = missingProgram(QStringLiteral("setpriv"), QStringLiteral("util-linux"));
            QVERIFY2(missing.isEmpty(), qPrintable(missing));
            const QString user = QString::number(uid);
            const ChildRun limited = runChild(QStringLiteral("setpriv"),
                                              { "--reuid=" + user, "--regid=" + user, "--clear-groups", "prlimit",
                                                "--pid", QString::number(pid), QStringLiteral("--nproc=%1").arg(most) },
                                              userEnvironment());
            QVERIFY2(limited.status == 0, qPrintable(limited.errors));
        }
    }
    m_x.clickOn(m_main, m_book);
    if (message.isEmpty()) {
        QTRY_VERIFY2_WITH_TIMEOUT(shimRecord(shim()).pid != 0, "no viewer started", 5000);
        QCOMPARE(shimRecord(shim()).arguments, QStringList{ path(driveFolder + QLatin1String("/hintro/vocab.txt")) });
        return;
    }
    expectRefusal(message);
}

void tst_ViewerStart::letterCaseAsOnTheDosDisk_data()
{
    QTest::addColumn<QStringList>("entries");      // in the drive folder; a folder ends in /
    QTest::addColumn<QString>("typed");            // in the Sega Genesis list, then OK; "" for the book
    QTest::addColumn<QString>("opened");           // what the viewer gets, in the drive folder
    QTest::newRow("ASCII letters fold")
        << QStringList{ "HINTRO/KRUSTY.TXT" } << "K" << "HINTRO/KRUSTY.TXT";
    QTest::newRow("the Kelvin sign is no K")
        << QStringList{ "hintro/\u212Arusty.txt" } << "K" << "hintro/krusty.txt";
    QTest::newRow("the long s is no s")
        << QStringList{ "hintro/kru\u017Fty.txt" } << "K" << "hintro/krusty.txt";
    QTest::newRow("the folder variant that holds it, second")
        << QStringList{ "HINTRO/", "Hintro/vocab.txt" } << "" << "Hintro/vocab.txt";
    QTest::newRow("the folder variant that holds it, first")
        << QStringList{ "HINTRO/vocab.txt", "Hintro/" } << "" << "HINTRO/vocab.txt";
    QTest::newRow("spellings of the file, first in byte order")
        << QStringList{ "hintro/vocab.TXT", "hintro/Vocab.txt", "hintro/VOCAB.TXT" } << "" << "hintro/VOCAB.TXT";
}

// The documents come from a DOS disk, where only the letters A to Z have a case. Where several
// entries fit a name, the one through which the rest of the path exists is taken, and among
// those the first in byte order.
void tst_ViewerStart::letterCaseAsOnTheDosDisk()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    for (const QString &entry : entries) {
        if (entry.endsWith(u'/'))
            QVERIFY(QDir().mkpath(path(QStringLiteral("drive_c/") + entry)));
        else
            makeFile(QStringLiteral("drive_c/") + entry);
    }
    startToMainWindow(environment());
    if (QTest::currentTestFailed())
        return;
    if (typed.isEmpty()) {
        m_x.clickOn(m_main, m_book);
    } else {
        // The title list has the focus, and a letter selects the first title it begins:
        // "Krusty's Super Fun House" is the one with a K, its document c:\hintro\krusty.txt.
        m_x.keyIn(m_main, typed);
        m_x.clickOn(m_main, m_command1);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(shimRecord(shim()).pid != 0, "no viewer started", 5000);
    QCOMPARE(shimRecord(shim()).arguments, QStringList{ path(QStringLiteral("drive_c/") + opened) });
}

QTEST_MAIN(tst_ViewerStart)
#include "tst_viewerstart.moc"
