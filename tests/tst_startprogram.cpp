// The real program start on Linux: the drive folder, DOS paths, viewers on PATH and the start itself.
#include "application.h"
#include "drivefolder.h"
#include "internal/hostfiles.h"
#include "mainform.h"
#include "process.h"
#include "startprogram.h"
#include "support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The drive folder, host path and viewer, as the program's start hands them over, from this
// process's environment as it is now.
QString driveFolderNow()
{
    // The environment is taken afresh on each call, so a value a test has just set with qputenv()
    // counts at once. startFolder() is the base for a relative folder: the row "relative" expects
    // dos/c below the current folder.
    return QFile::decodeName(driveFolderFrom(process::takeStartState(), startFolder()).path);
}
// An empty result means the DOS path was refused, as leavingTheDriveIsRefused() checks.
QString hostPathNow(const QString &dosPath)
{
    return QFile::decodeName(::hostPath(QFile::encodeName(driveFolderNow()), dosPath));
}
Viewer findViewerNow(const QString &program)
{
    return ::findViewer(program, process::takeStartState());
}

}

// Each data row runs on a temporary folder of its own, made by init() and dropped by cleanup(),
// with the drive in drive_c and the viewers in bin. Shell scripts play the viewers and note how
// they were started, so a test can compare the record with what startProgram() returned or showed.
class tst_StartProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ignorePlatformLimits(); }
    void init();
    void cleanup();

    void driveFolder_data();
    void driveFolder();
    void hostPath_data();
    void hostPath();
    void leavingTheDriveIsRefused_data();
    void leavingTheDriveIsRefused();
    void symbolicLinks_data();
    void symbolicLinks();
    void firstPathWins();
    void findViewer_data();
    void findViewer();

    void viewerGetsHostPathAndRunsDetached();
    void realViewerStartsOnMissingDocument();
    void standIn_data();
    void standIn();
    void cannotStart_data();
    void cannotStart();

private:
    // Valid only while m_root is set, that is from init() to the end of cleanup().
    QString drive() const { return m_root->filePath(QStringLiteral("drive_c")); }
    QString bin() const { return m_root->filePath(QStringLiteral("bin")); }
    void makeEntries(const QStringList &paths);    // under the drive; a trailing "/" makes a folder
    // The name counts from bin(), so "../later/notepad.exe" lands in a folder beside it.
    void writeExecutable(const QString &name, const QByteArray &script, bool executable = true);
    void installShim(const QString &name);         // records its pid and arguments, then waits
    QStringList shimRecord(const QString &name) const;
    void releaseShims();

    std::unique_ptr<QTemporaryDir> m_root;
    QList<qint64> m_started;                       // shims that may still wait for their release
    QStringList m_shims;                           // installed by the test, in bin()
    // Read when the test object is made, before the first init() replaces PATH, so cleanup() can
    // put back the real value after each row.
    const QByteArray m_path = qgetenv("PATH");
    const QByteArray m_home = qgetenv("HOME");
};

void tst_StartProgram::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    QVERIFY(QDir().mkpath(drive()));
    QVERIFY(QDir().mkpath(bin()));
    // HINTRO_DRIVE_C outranks XDG_DATA_HOME and the home folder, so no test touches the drive
    // folder of the user who runs it.
    qputenv("HINTRO_DRIVE_C", drive().toLocal8Bit());
    qunsetenv("XDG_DATA_HOME");
    // PATH is bin() alone: a notepad.exe or xdg-open installed on the machine cannot be found, and
    // "nothing on PATH" holds whatever the system has.
    qputenv("PATH", bin().toLocal8Bit());
    // Comes after the variables are set; symbolicLinks() calls it again once it has changed
    // HINTRO_DRIVE_C.
    takeStartEnvironment();
}

// Runs after a failed row too. The order matters: the shims are released through files in bin(),
// so the folder may go only after releaseShims() has waited for them to end.
void tst_StartProgram::cleanup()
{
    unloadAllForms();
    releaseShims();
    qputenv("PATH", m_path);
    qputenv("HOME", m_home);
    qunsetenv("HINTRO_DRIVE_C");
    m_root.reset();
}

void tst_StartProgram::makeEntries(const QStringList &paths)
{
    for (const QString &path : paths) {
        const QString full = drive() + QLatin1Char('/') + path;
        if (path.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(full));
            continue;
        }
        // The parent folders are made on the way, so "hintro/doom.txt" needs no "hintro/" entry
        // before it.
        QVERIFY(QDir().mkpath(QFileInfo(full).path()));
        QFile file(full);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("hints\n");
    }
}

void tst_StartProgram::writeExecutable(const QString &name, const QByteArray &script, bool executable)
{
    QFile file(bin() + QLatin1Char('/') + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(script);
    file.close();
    // The mode is set whole rather than added to, so a file written with executable false has no
    // execute bit for anyone, whatever the umask.
    QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        mode |= QFile::ExeOwner;
    QVERIFY(file.setPermissions(mode));
}

void tst_StartProgram::installShim(const QString &name)
{
    // It notes its start in one step, then waits (at most five seconds) to be released.
    writeShimViewer(bin() + QLatin1Char('/') + name, ShimEnd::WhenReleased);
    // releaseShims() goes through this list to write the release files; a shim that was installed
    // but never started is released too, which does no harm.
    m_shims.append(name);
}

// The shim's pid, its argument count and its arguments; empty until it has run.
QStringList tst_StartProgram::shimRecord(const QString &name) const
{
    // The leading :: is needed: this member hides the free function of the same name. A pid of 0
    // there means the shim has not written its record yet.
    const ShimRecord record = ::shimRecord(bin() + QLatin1Char('/') + name);
    if (record.pid == 0)
        return {};
    // A shim with pid 4711 started on /tmp/a.txt gives "4711", "1", "/tmp/a.txt". Tests that
    // cannot know the pid beforehand compare mid(1).
    return QStringList{ QString::number(record.pid), QString::number(record.arguments.size()) } + record.arguments;
}

// May be called more than once: viewerGetsHostPathAndRunsDetached() calls it in mid-test and
// cleanup() again, when the emptied lists leave nothing to do.
void tst_StartProgram::releaseShims()
{
    // bin() goes through m_root, so without a folder there is nowhere to write a release.
    if (!m_root)
        return;
    // Opening for writing creates the empty file, for instance bin/notepad.exe.release, and that
    // it exists is the whole signal.
    for (const QString &name : std::as_const(m_shims))
        QFile(bin() + QLatin1Char('/') + name + QLatin1String(".release")).open(QIODevice::WriteOnly);
    // The viewers are not children of this process, so waitpid() cannot wait for them; their state
    // is polled instead.
    for (qint64 pid : std::as_const(m_started))
        QTRY_VERIFY_WITH_TIMEOUT(!processStat(pid).running(), 5000);
    m_started.clear();
    m_shims.clear();
}

// START in an expected value stands for the current folder, which is known only at run time.
// HINTRO_DRIVE_C names the drive folder itself, while hintro/drive_c is added below XDG_DATA_HOME.
void tst_StartProgram::driveFolder_data()
{
    QTest::addColumn<QString>("hintroDriveC");     // "" leaves it unset
    QTest::addColumn<QString>("xdgDataHome");
    QTest::addColumn<QString>("expected");
    QTest::newRow("HINTRO_DRIVE_C set")      << "/srv/dos/c" << "/data" << "/srv/dos/c";
    QTest::newRow("XDG_DATA_HOME set")       << ""           << "/data" << "/data/hintro/drive_c";
    QTest::newRow("neither set")             << ""           << ""      << "/home/tester/.local/share/hintro/drive_c";
    // A relative XDG_DATA_HOME is passed over as if unset, and the default below the home folder
    // serves; a relative HINTRO_DRIVE_C, by contrast, is taken from the current folder.
    QTest::newRow("XDG_DATA_HOME relative")  << ""           << "data"  << "/home/tester/.local/share/hintro/drive_c";
    QTest::newRow("home folder")             << "~/dos/c"    << ""      << "/home/tester/dos/c";
    QTest::newRow("the home folder itself")  << "~"          << ""      << "/home/tester";
    QTest::newRow("tilde of another user")   << "~bob/c"     << ""      << "START/~bob/c";   // no such expansion
    QTest::newRow("relative")                << "dos/c"      << ""      << "START/dos/c";
    QTest::newRow("trailing slash, dots")    << "/srv/./dos/c/" << ""   << "/srv/dos/c";
    QTest::newRow("up, kept for the system") << "/srv/dos/../c" << ""   << "/srv/dos/../c";   // dos may be a link
}

void tst_StartProgram::driveFolder()
{
    QFETCH(QString, hintroDriveC);
    QFETCH(QString, xdgDataHome);
    QFETCH(QString, expected);
    expected.replace(QLatin1String("START"), QDir::currentPath());
    // A fixed home makes the expected paths the same for whoever runs the test; cleanup() restores
    // the real one.
    qputenv("HOME", "/home/tester");
    if (hintroDriveC.isEmpty())
        qunsetenv("HINTRO_DRIVE_C");
    else
        qputenv("HINTRO_DRIVE_C", hintroDriveC.toLocal8Bit());
    if (xdgDataHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", xdgDataHome.toLocal8Bit());

    QCOMPARE(driveFolderNow(), expected);
    // The drive folder need not exist for a path to be made: names that are not found stay as the
    // DOS path spells them.
    QCOMPARE(hostPathNow(QStringLiteral(R"(c:\hintro\doom.txt)")), expected + QLatin1String("/hintro/doom.txt"));
    // cleanup() does not touch this variable; if a check above fails and returns early, the next
    // init() unsets it.
    qunsetenv("XDG_DATA_HOME");
}

// Each component is looked up without regard to case, and the result has the spelling on disk,
// since the host file system tells the cases apart.
void tst_StartProgram::hostPath_data()
{
    QTest::addColumn<QStringList>("entries");      // what the drive folder holds
    QTest::addColumn<QString>("dosPath");
    QTest::addColumn<QString>("expected");         // within the drive folder
    QTest::newRow("exact")
        << QStringList{ "hintro/Hang_on.txt" } << R"(c:\hintro\Hang_on.txt)" << "hintro/Hang_on.txt";
    QTest::newRow("file in other case")
        << QStringList{ "hintro/HANG_ON.TXT" } << R"(c:\hintro\Hang_on.txt)" << "hintro/HANG_ON.TXT";
    QTest::newRow("folder in other case")
        << QStringList{ "HINTRO/doom.txt" } << R"(c:\hintro\doom.txt)" << "HINTRO/doom.txt";
    // DOOM.TXT comes first in byte order, so this row fails if the byte order is applied before
    // the exact match is tried.
    QTest::newRow("exact before other case")
        << QStringList{ "hintro/DOOM.TXT", "hintro/doom.txt" } << R"(c:\hintro\doom.txt)" << "hintro/doom.txt";
    // 'O' comes before 'o' in bytes, whichever the folder lists first.
    QTest::newRow("two in other case: the first in byte order")
        << QStringList{ "hintro/Doom.txt", "hintro/DOOM.TXT" } << R"(c:\hintro\doom.txt)" << "hintro/DOOM.TXT";
    QTest::newRow("folder found, file missing")
        << QStringList{ "hintro/" } << R"(c:\hintro\Mortal.txt)" << "hintro/Mortal.txt";
    // From the first missing component on, the spelling asked for is kept, so HintRo is not turned
    // into lower case.
    QTest::newRow("folder missing, all kept")
        << QStringList{} << R"(c:\HintRo\Mortal.txt)" << "HintRo/Mortal.txt";
    QTest::newRow("drive letter in capitals")
        << QStringList{ "hintro/doom.txt" } << R"(C:\hintro\doom.txt)" << "hintro/doom.txt";
}

void tst_StartProgram::hostPath()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, dosPath);
    QFETCH(QString, expected);
    makeEntries(entries);
    QCOMPARE(hostPathNow(dosPath), drive() + QLatin1Char('/') + expected);
}

// The accepted form is strict: a drive letter c in either case, a colon, a backslash, then
// components that are neither empty nor dots. Even harmless paths outside that form, such as
// c:\.\hintro\doom.txt, are refused rather than tidied.
void tst_StartProgram::leavingTheDriveIsRefused_data()
{
    QTest::addColumn<QString>("dosPath");
    QTest::newRow("up from the drive")        << R"(c:\..\secret.txt)";
    QTest::newRow("up from a folder")         << R"(c:\hintro\..\..\secret.txt)";
    QTest::newRow("dot")                      << R"(c:\.\hintro\doom.txt)";
    // Split at backslashes this is one component, but the host would read its slashes as
    // separators and climb out of the drive.
    QTest::newRow("slash in a component")     << R"(c:\hintro/../../secret.txt)";
    QTest::newRow("host path")                << "/etc/passwd";
    QTest::newRow("other drive")              << R"(d:\hintro\doom.txt)";
    QTest::newRow("no drive")                 << R"(hintro\doom.txt)";
    QTest::newRow("drive without backslash")  << R"(c:hintro\doom.txt)";
    QTest::newRow("root of no drive")         << R"(\hintro\doom.txt)";
    QTest::newRow("empty component")          << R"(c:\hintro\\doom.txt)";
    QTest::newRow("ends in a backslash")      << R"(c:\hintro\)";
    QTest::newRow("nothing")                  << "";
}

void tst_StartProgram::leavingTheDriveIsRefused()
{
    QFETCH(QString, dosPath);
    // The document and the viewer are both in place, so the refusal can only come from the form of
    // the path.
    makeEntries({ "hintro/doom.txt" });
    installShim(QStringLiteral("notepad.exe"));
    QCOMPARE(hostPathNow(dosPath), QString());

    // Must exist before startProgram() is called, because the message box is shown and answered
    // within that call.
    MessageBoxAnswer answer(Qt::Key_Return);
    QCOMPARE(startProgram(QLatin1String("notepad.exe ") + dosPath, kNormalWindow), 0);
    QVERIFY(answer.answered());
    QVERIFY2(answer.text.startsWith(QStringLiteral("Cannot start notepad.exe on \"%1\"").arg(dosPath)),
             qPrintable(answer.text));
    QCOMPARE(answer.buttons, QStringList{ "OK" });
    QCOMPARE(shimRecord(QStringLiteral("notepad.exe")), QStringList());
}

void tst_StartProgram::symbolicLinks_data()
{
    QTest::addColumn<QStringList>("links");        // "link>target" under the test's folder; ROOT is that folder
    QTest::addColumn<QString>("driveC");           // HINTRO_DRIVE_C under the test's folder; "" for drive_c
    QTest::addColumn<QString>("opened");           // what the viewer gets, under the test's folder; "" refused
    QTest::addColumn<QString>("reason");           // in the refusal
    const QString out = QStringLiteral("outside the drive folder");
    QTest::newRow("to a file outside")
        << QStringList{ "drive_c/hintro/vocab.txt>ROOT/secret.txt" } << "" << "" << out;
    // Counted from drive_c/hintro, where the link lies, two steps up is the test's folder, so this
    // reaches secret.txt beside drive_c.
    QTest::newRow("relative, out")
        << QStringList{ "drive_c/hintro/vocab.txt>../../secret.txt" } << "" << "" << out;
    QTest::newRow("to nothing, outside")           // a viewer that saves would create it
        << QStringList{ "drive_c/hintro/vocab.txt>ROOT/missing.txt" } << "" << "" << out;
    QTest::newRow("folder leading out")
        << QStringList{ "drive_c/hintro>ROOT/elsewhere" } << "" << "" << out;
    // hintro leads to drive_c/deep/er, and the second link counts from there: three steps up pass
    // deep and drive_c and end in the test's folder. Counting from drive_c/hintro would give
    // another place.
    QTest::newRow("up from where a folder link led")
        << QStringList{ "drive_c/hintro>deep/er", "drive_c/deep/er/vocab.txt>../../../secret.txt" } << "" << "" << out;
    // One step up from hintro is drive_c. The drive folder is no document in it, so it is refused
    // like a place outside.
    QTest::newRow("to the drive folder itself")
        << QStringList{ "drive_c/hintro/vocab.txt>.." } << "" << "" << out;
    QTest::newRow("a loop")
        << QStringList{ "drive_c/hintro/vocab.txt>a", "drive_c/hintro/a>vocab.txt" } << "" << "" << "loop";
    QTest::newRow("within the drive")
        << QStringList{ "drive_c/hintro/vocab.txt>../shared/vocab.txt" } << "" << "drive_c/shared/vocab.txt" << "";
    // The second link has an absolute target. It is judged by where it ends, not by its form, so
    // it is accepted.
    QTest::newRow("a chain within the drive")
        << QStringList{ "drive_c/hintro/vocab.txt>v2.txt", "drive_c/hintro/v2.txt>ROOT/drive_c/shared/vocab.txt" }
        << "" << "drive_c/shared/vocab.txt" << "";
    QTest::newRow("up through a file, as the system reaches nothing")   // not shared/vocab.txt
        << QStringList{ "drive_c/hintro/vocab.txt>../shared/vocab.txt/../vocab.txt" }
        << "" << "drive_c/shared/vocab.txt/../vocab.txt" << "";
    QTest::newRow("to nothing, inside")
        << QStringList{ "drive_c/hintro/vocab.txt>new.txt" } << "" << "drive_c/hintro/new.txt" << "";
    // HINTRO_DRIVE_C is the link here, yet the viewer gets the path below drive_c: the drive
    // folder's own link is resolved too, and staying inside is judged against the real folder.
    QTest::newRow("the drive folder a link itself")
        << QStringList{ "linked>drive_c" } << "linked" << "drive_c/hintro/vocab.txt" << "";
}

// A symbolic link in the drive folder never leads the viewer out of it; links that stay inside
// serve as the file they lead to, and the viewer gets that file. A refusal names the document
// and says why, and nothing starts.
void tst_StartProgram::symbolicLinks()
{
    QFETCH(QStringList, links);
    QFETCH(QString, driveC);
    QFETCH(QString, opened);
    QFETCH(QString, reason);
    makeEntries({ "hintro/", "shared/vocab.txt", "deep/er/" });
    // The file exists, so a refusal in the rows that lead to it cannot be put down to a missing
    // document.
    QFile secret(m_root->filePath(QStringLiteral("secret.txt")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("elsewhere")));
    QVERIFY(QFile::copy(drive() + QLatin1String("/shared/vocab.txt"), m_root->filePath(QStringLiteral("elsewhere/vocab.txt"))));
    // Two rows make hintro itself a link. QFile::link() does not replace what is there, so the
    // empty folder has to go first.
    if (QFile::exists(drive() + QLatin1String("/hintro")) && links.first().startsWith(QLatin1String("drive_c/hintro>")))
        QVERIFY(QDir(drive()).rmdir(QStringLiteral("hintro")));
    // Only the row with the drive folder as a link opens this path as a real file; elsewhere the
    // name is left free for a link.
    if (opened == QLatin1String("drive_c/hintro/vocab.txt"))
        makeEntries({ "hintro/vocab.txt" });
    for (const QString &link : links) {
        // Only ROOT is filled in. A relative target is stored as written, and so counts from the
        // folder that holds the link.
        const QString target = link.section(QLatin1Char('>'), 1).replace(QLatin1String("ROOT"), m_root->path());
        QVERIFY2(QFile::link(target, m_root->filePath(link.section(QLatin1Char('>'), 0, 0))), qPrintable(link));
    }
    if (!driveC.isEmpty())
        qputenv("HINTRO_DRIVE_C", m_root->filePath(driveC).toLocal8Bit());
    takeStartEnvironment();
    installShim(QStringLiteral("notepad.exe"));

    MessageBoxAnswer answer(Qt::Key_Return);
    const qint64 pid = startProgram(QStringLiteral(R"(notepad.exe c:\hintro\vocab.txt)"), kNormalWindow);
    if (opened.isEmpty()) {
        QCOMPARE(pid, 0);
        QVERIFY(answer.answered());
        QVERIFY2(answer.text.startsWith(QLatin1String(R"(Cannot open the document c:\hintro\vocab.txt: )")), qPrintable(answer.text));
        QVERIFY2(answer.text.contains(reason), qPrintable(answer.text));
        QCOMPARE(shimRecord(QStringLiteral("notepad.exe")), QStringList());
        return;
    }
    QVERIFY2(pid > 0, qPrintable(answer.text));
    // Noted before the checks that follow, so that cleanup() waits for this viewer even if one of
    // them fails.
    m_started.append(pid);
    // startProgram() returns without waiting for the viewer to write its record, so the record is
    // polled for.
    QTRY_VERIFY(!shimRecord(QStringLiteral("notepad.exe")).isEmpty());
    QCOMPARE(shimRecord(QStringLiteral("notepad.exe")).mid(1), (QStringList{ "1", m_root->filePath(opened) }));
    QVERIFY(!answer.answered());
}

// With PATH given twice, the viewer's own look-ups (getenv(), execvp()) take the first: the
// viewer is looked for there too, not in the folders of the second.
void tst_StartProgram::firstPathWins()
{
    QVERIFY(QDir().mkpath(m_root->filePath(QStringLiteral("later"))));
    writeExecutable(QStringLiteral("notepad.exe"), "#!/bin/sh\n");
    writeExecutable(QStringLiteral("../later/notepad.exe"), "#!/bin/sh\n");
    // The second PATH goes into this copy of the environment only. Both folders hold a
    // notepad.exe, so the path found tells which PATH was used.
    QList<QByteArray> environment = process::takeStartState();
    environment.append("PATH=" + QFile::encodeName(m_root->filePath(QStringLiteral("later"))));
    QCOMPARE(QFile::decodeName(::findViewer(QStringLiteral("notepad.exe"), environment).path),
             bin() + QStringLiteral("/notepad.exe"));
}

void tst_StartProgram::findViewer_data()
{
    QTest::addColumn<QStringList>("executables");  // on PATH; a name ending in "-" lacks the execute bit
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");         // found on PATH, "" when nothing
    QTest::addColumn<bool>("standIn");
    QTest::newRow("exact name")
        << QStringList{ "notepad.exe", "xdg-open" } << "notepad.exe" << "notepad.exe" << false;
    QTest::newRow("write.exe")
        << QStringList{ "notepad.exe", "write.exe" } << "write.exe" << "write.exe" << false;
    // Unlike documents on the drive, programs on PATH are matched with case, so Notepad.exe does
    // not serve and xdg-open stands in.
    QTest::newRow("other case is another name")
        << QStringList{ "Notepad.exe", "xdg-open" } << "notepad.exe" << "xdg-open" << true;
    QTest::newRow("not executable")
        << QStringList{ "notepad.exe-", "xdg-open" } << "notepad.exe" << "xdg-open" << true;
    // Joined to the PATH folder this name would reach bin/notepad.exe; a name with a slash is not
    // looked up at all.
    QTest::newRow("a slash in the name")
        << QStringList{ "notepad.exe", "xdg-open" } << "../bin/notepad.exe" << "xdg-open" << true;
    // standIn is true even with nothing found: it says the named program is missing, and the empty
    // path says xdg-open is too.
    QTest::newRow("neither")
        << QStringList{ "write.exe" } << "notepad.exe" << "" << true;
}

void tst_StartProgram::findViewer()
{
    QFETCH(QStringList, executables);
    QFETCH(QString, program);
    QFETCH(QString, expected);
    QFETCH(bool, standIn);
    for (QString name : executables) {
        const bool executable = !name.endsWith(QLatin1Char('-'));
        if (!executable)
            name.chop(1);
        writeExecutable(name, "#!/bin/sh\n", executable);
    }
    const Viewer viewer = findViewerNow(program);
    QCOMPARE(QFile::decodeName(viewer.path), expected.isEmpty() ? QString() : bin() + QLatin1Char('/') + expected);
    QCOMPARE(viewer.standIn, standIn);
}

// Double-clicking a title starts the viewer on PATH with the host path as its one argument.
// It is no child of ours: it outlives the program's windows and leaves no zombie behind.
void tst_StartProgram::viewerGetsHostPathAndRunsDetached()
{
    // Both names are in capitals on disk, so the argument checked below also shows that the
    // window's document goes through the case-blind look-up.
    makeEntries({ "HINTRO/DOOM.TXT" });
    installShim(QStringLiteral("notepad.exe"));
    auto *form = loadForm<Mainform>();
    chooseMenuItem(*form, "mnuSelectDos");
    doubleClickEntry(child<QListWidget>(*form, "ListGames"), QStringLiteral("Doom"));

    QTRY_VERIFY(!shimRecord(QStringLiteral("notepad.exe")).isEmpty());
    const QStringList record = shimRecord(QStringLiteral("notepad.exe"));
    QCOMPARE(record.mid(1), (QStringList{ "1", drive() + QLatin1String("/HINTRO/DOOM.TXT") }));
    const qint64 pid = record.first().toLongLong();
    m_started.append(pid);

    // The shim is still waiting for its release, so it must still be running once the last window
    // has gone.
    unloadAllForms();
    QVERIFY(programEnded());
    const ProcessStat viewer = processStat(pid);
    QVERIFY(viewer.running());
    QVERIFY(viewer.parent != getpid());

    // Released here rather than in cleanup(), so the viewer has ended before waitpid() looks: a
    // child left as a zombie would show up now.
    releaseShims();
    // With WNOHANG, waitpid() gives 0 for a child still running, a pid for one that has ended, and
    // -1 with ECHILD when there is none. This also catches a helper process that was started on
    // the way and not collected.
    const int reaped = waitpid(-1, nullptr, WNOHANG);
    // Saved at once, because the checks that follow may change errno.
    const int error = errno;
    QCOMPARE(reaped, -1);                          // no child at all, running or ended
    QCOMPARE(error, ECHILD);
}

// A viewer of its own deals with a missing document; the task value is its process id.
void tst_StartProgram::realViewerStartsOnMissingDocument()
{
    makeEntries({ "hintro/" });
    installShim(QStringLiteral("write.exe"));
    // On PATH as well, to show that it is not used when the named viewer is found.
    installShim(QStringLiteral("xdg-open"));
    const qint64 pid = startProgram(QStringLiteral(R"(write.exe c:\hintro\monkey.wri)"), kNormalWindow);
    QVERIFY(pid > 0);
    m_started.append(pid);

    QTRY_VERIFY(!shimRecord(QStringLiteral("write.exe")).isEmpty());
    // The pid returned must be the one the shim saw as its own, not that of a process in between.
    QCOMPARE(shimRecord(QStringLiteral("write.exe")),
             (QStringList{ QString::number(pid), "1", drive() + QLatin1String("/hintro/monkey.wri") }));
    QCOMPARE(shimRecord(QStringLiteral("xdg-open")), QStringList());
}

void tst_StartProgram::standIn_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("started");
    QTest::newRow("document there")   << QStringList{ "hintro/Hang_on.txt" } << true;
    QTest::newRow("document missing") << QStringList{ "hintro/" }            << false;
}

// With no notepad.exe on PATH xdg-open stands in, but only on a document that is there.
void tst_StartProgram::standIn()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, started);
    makeEntries(entries);
    installShim(QStringLiteral("xdg-open"));
    const QString host = drive() + QLatin1String("/hintro/Hang_on.txt");

    MessageBoxAnswer answer(Qt::Key_Return);
    const qint64 pid = startProgram(QStringLiteral(R"(notepad.exe c:\hintro\Hang_on.txt)"), kNormalWindow);
    if (started) {
        QVERIFY(pid > 0);
        m_started.append(pid);
        QTRY_VERIFY(!shimRecord(QStringLiteral("xdg-open")).isEmpty());
        QCOMPARE(shimRecord(QStringLiteral("xdg-open")), (QStringList{ QString::number(pid), "1", host }));
        QVERIFY(!answer.answered());
    } else {
        QCOMPARE(pid, 0);
        QVERIFY(answer.answered());
        // The message gives the DOS path and the host path tried, so the user can see where the
        // file should be.
        QCOMPARE(answer.text, QStringLiteral(R"(Cannot find the document c:\hintro\Hang_on.txt (looked for %1).)").arg(host));
        QCOMPARE(answer.buttons, QStringList{ "OK" });
        QCOMPARE(shimRecord(QStringLiteral("xdg-open")), QStringList());
    }
}

void tst_StartProgram::cannotStart_data()
{
    QTest::addColumn<QByteArray>("viewer");        // notepad.exe's text; empty: none on PATH
    QTest::addColumn<QString>("reason");
    QTest::newRow("nothing on PATH")
        << QByteArray() << "there is no program of that name on PATH, and no xdg-open to stand in for it.";
    // The script exists and is executable, so the search accepts it; the start then fails because
    // its interpreter is missing. The system's error text has to come back to the program and into
    // the message.
    QTest::newRow("viewer fails to run")
        << QByteArray("#!/nonexistent/interpreter\n") << "No such file or directory";
}

// A viewer that cannot be started is named in a message, and the window goes on working.
void tst_StartProgram::cannotStart()
{
    QFETCH(QByteArray, viewer);
    QFETCH(QString, reason);
    makeEntries({ "hintro/doom.txt" });
    if (!viewer.isEmpty())
        writeExecutable(QStringLiteral("notepad.exe"), viewer);
    auto *form = loadForm<Mainform>();
    chooseMenuItem(*form, "mnuSelectDos");

    MessageBoxAnswer answer(Qt::Key_Return);
    doubleClickEntry(child<QListWidget>(*form, "ListGames"), QStringLiteral("Doom"));
    QVERIFY(answer.answered());
    QVERIFY2(answer.text.startsWith(QLatin1String("Cannot start notepad.exe")), qPrintable(answer.text));
    QVERIFY2(answer.text.contains(reason), qPrintable(answer.text));
    QCOMPARE(answer.buttons, QStringList{ "OK" });

    // Another choice made after the message shows that the window still responds and that the
    // failure did not end the program.
    chooseMenuItem(*form, "mnuSelectCD");
    QCOMPARE(child<QLabel>(*form, "lblSystem")->text(), QStringLiteral("Sega CD"));
    QVERIFY(!programEnded());
}

// Makes the application object that the windows and message boxes need, then runs the private
// slots in the order they are declared.
QTEST_MAIN(tst_StartProgram)
#include "tst_startprogram.moc"
