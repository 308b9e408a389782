// What reaches a viewer that the built program starts, seen from outside: the user's
// environment, a document path that stays in the drive folder, and where that folder is.
#include "outside.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>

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

private:
    QString path(const QString &relative) const { return m_root->filePath(relative); }
    QString shim() const { return path(QStringLiteral("bin/notepad.exe")); }
    void makeFile(const QString &relative);
    QProcessEnvironment environment() const;
    // Starts the program, closes its start-up About window with OK, and clicks the book.
    void startAndOpenVocabulary(const QProcessEnvironment &env, const QString &folder = {},
                                const QStringList &args = {});
    void endProgram();

    XServer m_x;
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<QProcess> m_hintro;
    QString m_main;                                // the main window, once shown
};

void tst_ViewerStart::initTestCase()
{
    const QString failed = m_x.start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void tst_ViewerStart::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    for (const char *folder : { "bin", "drive_c", "runtime" })
        QVERIFY(QDir(m_root->path()).mkpath(QLatin1String(folder)));
    QFile::setPermissions(path(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    writeShimViewer(shim());
}

void tst_ViewerStart::cleanup()
{
    endProgram();
    if (const qint64 viewer = shimRecord(shim()).pid)
        ::kill(pid_t(viewer), SIGKILL);
    m_root.reset();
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
    QProcessEnvironment env = userEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_x.display());
    env.insert(QStringLiteral("PATH"), path(QStringLiteral("bin")) + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("HINTRO_DRIVE_C"), path(QStringLiteral("drive_c")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    return env;
}

void tst_ViewerStart::startAndOpenVocabulary(const QProcessEnvironment &env, const QString &folder,
                                             const QStringList &args)
{
    m_hintro = std::make_unique<QProcess>();
    m_hintro->setProcessEnvironment(env);
    m_hintro->setWorkingDirectory(folder.isEmpty() ? m_root->path() : folder);
    m_hintro->start(QStringLiteral(HINTRO_BINARY), args);
    QVERIFY(m_hintro->waitForStarted(5000));
    QString about;
    QTRY_VERIFY_WITH_TIMEOUT(!(m_main = m_x.windowCalled(QStringLiteral("Hintro! v1.1"))).isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!(about = m_x.windowCalled(QStringLiteral("About Hintro! v1.1"))).isEmpty(), 10000);
    m_x.clickIn(about, { 192, 104 });              // the About window's OK
    QTRY_VERIFY_WITH_TIMEOUT(m_x.windowCalled(QStringLiteral("About Hintro! v1.1")).isEmpty(), 5000);
    // The book is the second picture of the strip below the menu bar; the client area below
    // the menu bar is 328 pixels high.
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)"))
        .match(m_x.xdotool({ QStringLiteral("getwindowgeometry"), m_main }));
    QVERIFY(size.hasMatch());
    m_x.clickIn(m_main, { 48, size.captured(2).toInt() - 328 + 16 });
}

void tst_ViewerStart::endProgram()
{
    if (!m_hintro)
        return;
    if (m_hintro->state() != QProcess::NotRunning) {
        ::kill(pid_t(m_hintro->processId()), SIGTERM);
        if (!m_hintro->waitForFinished(5000))
            m_hintro->kill();
    }
    m_hintro->waitForFinished(5000);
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
void tst_ViewerStart::viewerGetsTheUserEnvironment()
{
    QFETCH(QString, platform);
    QFETCH(QStringList, args);
    makeFile(QStringLiteral("drive_c/hintro/vocab.txt"));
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
}

// A relative HINTRO_DRIVE_C is taken against the folder the program was started in, and a
// leading ~/ is the home folder, as a desktop entry's Exec=env HINTRO_DRIVE_C=~/dos/c means it.
void tst_ViewerStart::driveFolderFromTheStart()
{
    QFETCH(QString, driveC);
    QFETCH(QString, expected);
    makeFile(expected + QLatin1String("/hintro/vocab.txt"));
    QVERIFY(QDir().mkpath(path(QStringLiteral("start"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("home"))));
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("HINTRO_DRIVE_C"), driveC.replace(QLatin1String("ROOT"), m_root->path()));
    env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    startAndOpenVocabulary(env, path(QStringLiteral("start")));

    QTRY_VERIFY2_WITH_TIMEOUT(shimRecord(shim()).pid != 0, "no viewer started", 5000);
    QCOMPARE(shimRecord(shim()).arguments, QStringList{ path(expected + QLatin1String("/hintro/vocab.txt")) });
}

QTEST_GUILESS_MAIN(tst_ViewerStart)
#include "tst_viewerstart.moc"
