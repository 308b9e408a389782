// The kit for what a test runs outside its own process.
#include "outside.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

QString missingPackage(const QString &what, const QString &package)
{
    return QStringLiteral("%1 is missing: install the Debian package %2 (scripts/install-deps installs it)")
        .arg(what, package);
}

// The search uses the PATH of this test process, not the one a child will be given, so a viewer in
// a ChildSetup's bin folder is not found here.
QString missingProgram(const QString &program, const QString &package)
{
    if (!QStandardPaths::findExecutable(program).isEmpty())
        return {};
    return missingPackage(program, package);
}

// The file is looked for under the plugin folder of the Qt this test runs with, since a theme
// plugin is loaded from there and is no program on PATH.
QString missingGtkThemePlugin()
{
    if (QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QLatin1String("/platformthemes/libqgtk3.so")))
        return {};
    return missingPackage(QStringLiteral("the GTK theme plugin"), QStringLiteral("qt6-gtk-platformtheme"));
}

// Each line of the list is either NAME=value, which sets the variable, or a bare NAME, which
// removes it. Blank lines and those starting with # are skipped. An unreadable list ends the test
// run, because going on would let the session's settings into the results.
void makeHermetic(QProcessEnvironment &env)
{
    QFile list(QStringLiteral(HINTRO_HERMETIC_LIST));
    if (!list.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", HINTRO_HERMETIC_LIST);
    for (const QByteArray &raw : list.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Only the first equals sign splits the line, so A=b=c sets A to "b=c", and A= sets A to
        // an empty value rather than removing it.
        if (const qsizetype equals = line.indexOf(QLatin1Char('=')); equals > 0)
            env.insert(line.left(equals), line.mid(equals + 1));
        else
            env.remove(line);
    }
}

QString builtProgram()
{
    return QStringLiteral(HINTRO_PROGRAM);
}

// Works on a copy, so the test's own environment stays as it is. The platform is removed before
// the list is applied, so a platform set in the list would stand.
QProcessEnvironment userEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    makeHermetic(env);
    return env;
}

// An X server writes its lock to a file of its own and links it into place, so the lock is
// never seen half written; a server that reads less than a whole lock removes it as stale.
static bool lockDisplay(int number)
{
    const QByteArray lock = QStringLiteral("/tmp/.X%1-lock").arg(number).toLocal8Bit();
    // The second round is reached only after a stale lock was removed in the first. If another
    // process takes the freed name in between, the second link fails and its lock is looked at in
    // turn.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The template is made anew in each round because mkstemp writes the name it chose over
        // the X's, and a used name would not serve as a template again.
        char staged[] = "/tmp/.hintro-test-lock-XXXXXX";
        const int fd = ::mkstemp(staged);
        if (fd < 0)
            return false;
        // The lock's format is the process id right-aligned in ten columns and a newline, eleven
        // bytes in all: process 1234 gives six spaces, "1234" and the line end.
        const QByteArray pid = QByteArray::number(qint64(::getpid())).rightJustified(10) + '\n';
        const bool written = ::write(fd, pid.constData(), size_t(pid.size())) == pid.size() && ::fchmod(fd, 0444) == 0;
        ::close(fd);
        // link() fails when the lock's name already exists, so of several processes trying at once
        // only one succeeds. Removing the staged name afterwards leaves the lock itself in place,
        // as it is a second name for the same file.
        const bool linked = written && ::link(staged, lock.constData()) == 0;
        ::unlink(staged);
        if (linked)
            return true;
        // A lock whose process is gone is stale, as the X servers take it.
        QFile held(QString::fromLocal8Bit(lock));
        bool ok = false;
        const qint64 holder = held.open(QIODevice::ReadOnly) ? held.readAll().trimmed().toLongLong(&ok) : 0;
        // The number counts as taken unless the holder is proved gone. An unreadable or garbled
        // lock, an id of zero or less (which kill would take as a process group) and a kill
        // refused for lack of rights all end here. Only ESRCH leads on to the unlink and another
        // round. The order matters: errno is valid only straight after the failed kill.
        if (!ok || holder <= 0 || ::kill(pid_t(holder), 0) == 0 || errno != ESRCH || ::unlink(lock.constData()) != 0)
            return false;
    }
    return false;
}

// Gives back a number held before, so one object holds at most one, and the same number may come
// out again. The socket is checked before the lock, which passes over a server that runs without a
// lock file. The search ends at 999.
QString DisplayLock::take(int from)
{
    release();
    for (int n = from; n < 1000; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) && lockDisplay(n)) {
            m_number = n;
            return display();
        }
    return {};
}

// Resetting the number to -1 makes a second call do nothing, so the destructor cannot remove a
// lock that another process has taken since an earlier release.
void DisplayLock::release()
{
    if (m_number >= 0)
        QFile::remove(QStringLiteral("/tmp/.X%1-lock").arg(m_number));
    m_number = -1;
}

// The static object keeps the lock until the program exits, so later calls return the same number.
// If none could be taken, the number is still -1 and the next call tries again.
QString freeDisplay()
{
    static DisplayLock none;
    if (none.number() < 0)
        none.take();
    return none.display();
}

// A program that cannot be started takes the same way out as one that runs over its time: no
// output, no errors and status -1. What a killed child had written by then is dropped.
ChildRun runChild(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
                  int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    ChildRun run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // Blank lines are left out, so "a\n\nb\n" gives two entries and a line's index need not be its
    // line number in the output.
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

ChildRun runScenario(const QString &name, const QProcessEnvironment &env)
{
    return runChild(QCoreApplication::applicationFilePath(), { QStringLiteral("--scenario"), name }, env);
}

// The ChildSetup is local and its temporary folder goes with it, so the folder outlasts the child:
// runChild returns only once the child has ended or been killed.
ChildRun XServer::run(const QString &program, const QStringList &arguments) const
{
    ChildSetup child;
    child.onDisplay(*this);
    return runChild(program, arguments, child.env);
}

// The window manager is a client of the server, so it is ended first, while it can still close its
// connection in order. Each of the two has up to five seconds.
XServer::~XServer()
{
    m_windowManager.terminate();
    m_windowManager.waitForFinished(5000);
    m_process.terminate();
    m_process.waitForFinished(5000);
}

QString XServer::start(QSize screen)
{
    if (const QString missing = missingProgram(QStringLiteral("Xvfb"), QStringLiteral("xvfb")); !missing.isEmpty())
        return missing;
    // It writes the display number it took to its standard output. Without -noreset the server
    // resets each time its last client leaves, and a program started in that moment cannot
    // connect: the tests start one program after another.
    m_process.start(QStringLiteral("Xvfb"),
                    { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), QStringLiteral("-dpi"),
                      QStringLiteral("96"), QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset") });
    if (!m_process.waitForStarted(5000))
        return QStringLiteral("Xvfb cannot be started");
    QElapsedTimer clock;
    clock.start();
    // Waits for a whole line, since a part of it could be read as a shorter number. The loop also
    // ends when the server exits or after ten seconds.
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running && clock.elapsed() < 10000)
        m_process.waitForReadyRead(100);
    // A line "97" becomes ":97". With nothing read only the colon is left, which is why a length
    // of one means failure.
    m_display = QLatin1Char(':') + QString::fromLatin1(m_process.readLine()).trimmed();
    return m_display.size() > 1 ? QString() : QStringLiteral("Xvfb told no display number");
}

// Needs the display number, so start() must have succeeded before. The process having started is
// not enough: the wait goes on until the root window carries the property by which a window
// manager announces itself.
QString XServer::startWindowManager()
{
    if (const QString missing = missingProgram(QStringLiteral("openbox"), QStringLiteral("openbox")); !missing.isEmpty())
        return missing;
    QProcessEnvironment env = userEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    m_windowManager.setProcessEnvironment(env);
    // With both channels merged, the readAll() in the failure message also brings what openbox
    // wrote to its standard error.
    m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
    m_windowManager.start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
    if (!m_windowManager.waitForStarted(5000))
        return QStringLiteral("openbox cannot be started");
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000 && m_windowManager.state() == QProcess::Running) {
        if (tool(QStringLiteral("xprop"), { QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") })
                .contains(QLatin1String("window id")))
            return {};
        // Serves as the pause between two looks, and returns at once if openbox exits, which then
        // ends the loop.
        m_windowManager.waitForFinished(50);
    }
    return QStringLiteral("openbox did not start: ") + QString::fromLocal8Bit(m_windowManager.readAll());
}

QMargins XServer::frameOf(const QString &window) const
{
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QStringList sides = tool(QStringLiteral("xprop"), { QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS") })
                                  .section(QLatin1Char('='), 1).split(QLatin1Char(','));
    // A window without the property gives a line with no equals sign, so the list has one empty
    // element and the result is margins of zero.
    if (sides.size() != 4)
        return {};
    // QMargins takes left, top, right, bottom, while the property has right before top, hence the
    // order 0, 2, 1, 3. "1, 1, 20, 5" becomes left 1, top 20, right 1, bottom 5.
    return { sides[0].trimmed().toInt(), sides[2].trimmed().toInt(), sides[1].trimmed().toInt(), sides[3].trimmed().toInt() };
}

// A missing tool, or one that takes more than five seconds, ends the whole test program. A failing
// exit status does not: it is told only through `succeeded`, and the output is returned either
// way.
QString XServer::tool(const QString &program, const QStringList &args, bool *succeeded) const
{
    const QString package = program == QLatin1String("xdotool") ? program : QStringLiteral("x11-utils");
    if (const QString missing = missingProgram(program, package); !missing.isEmpty())
        qFatal("%s", qPrintable(missing));
    QProcess tool;
    QProcessEnvironment env = userEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    tool.setProcessEnvironment(env);
    tool.start(program, args);
    if (!tool.waitForFinished(5000))
        qFatal("%s did not answer", qPrintable(program));
    if (succeeded)
        *succeeded = tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    return QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
}

QString XServer::xdotool(const QStringList &args, bool *succeeded) const
{
    return tool(QStringLiteral("xdotool"), args, succeeded);
}

QString XServer::windowCalled(const QString &caption) const
{
    // xdotool takes the name as a regular expression. Without the anchors the main window's
    // caption would also match the About window's, which contains it, and unescaped dots would
    // match any character.
    const QString pattern = QLatin1Char('^') + QRegularExpression::escape(caption) + QLatin1Char('$');
    bool found = false;
    const QString ids = xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--name"), pattern }, &found);
    // xdotool prints one id per line; when several windows match, the first is taken.
    return found ? ids.section(QLatin1Char('\n'), 0, 0) : QString();
}

QRect XServer::geometryOf(const QString &window) const
{
    const QString info = tool(QStringLiteral("xwininfo"), { QStringLiteral("-id"), window });
    const auto field = [&](const char *name) {
        // The minus sign is allowed because a window can lie partly left of or above the screen. A
        // field that is not found reads as 0, so an unknown window gives an empty rectangle, which
        // clickOn() checks for.
        const QRegularExpressionMatch m = QRegularExpression(QLatin1String(name) + QLatin1String(R"(:\s*(-?\d+))")).match(info);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    return { field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height") };
}

void XServer::clickIn(const QString &window, QPoint at) const
{
    xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), window,
              QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1") });
}

void XServer::clickOn(const QString &window, const ControlPoint &control) const
{
    const QRect geometry = geometryOf(window);
    if (geometry.isEmpty())
        qFatal("no geometry for window %s", qPrintable(window));
    // The window's height beyond the client area is the menu bar's. With a client height of 230 in
    // a window 250 high, a control at (50, 30) is clicked at (50, 50).
    clickIn(window, control.inClient + QPoint(0, geometry.height() - control.clientHeight));
}

void XServer::keyIn(const QString &window, const QString &key) const
{
    // Keys sent to a window are marked as sent, and Qt ignores those: focus it and type.
    xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), window, QStringLiteral("key"), key });
}

void writeShimViewer(const QString &path, ShimEnd end)
{
    for (const char *note : { ".args", ".env", ".signals", ".fds", ".runs", ".end", ".release" })
        QFile::remove(path + QLatin1String(note));
    // QFile::copy does not overwrite, so an earlier shim at this path has to go first.
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(HINTRO_SHIM_VIEWER), path))
        qFatal("cannot write %s", qPrintable(path));
    QFile shim(path);
    shim.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Indexed by the value of ShimEnd, so the order must follow the enum's. The first entry is not
    // used: for AtOnce no .end file is written, and an earlier one has been removed above.
    static const char *const ends[] = { "", "stay\n", "release\n" };
    if (end != ShimEnd::AtOnce) {
        QFile ending(path + QLatin1String(".end"));
        if (!ending.open(QIODevice::WriteOnly) || ending.write(ends[int(end)]) < 0)
            qFatal("cannot write %s.end", qPrintable(path));
    }
}

namespace {
// A file that does not exist gives an empty list, the same as an empty file, so callers cannot
// tell a note not yet written from one with nothing in it.
QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
}

// The runs are filled in even when there is no .args file. The other notes are read only after
// .args is found, since it is the sign that they are complete; until then pid stays 0.
ShimRecord shimRecord(const QString &path)
{
    ShimRecord record;
    record.runs = linesOf(path + QLatin1String(".runs"));
    QFile argsFile(path + QLatin1String(".args"));
    if (!argsFile.open(QIODevice::ReadOnly))
        return record;
    // The process id, the argument count, then each argument on a line of its own.
    const QStringList args = QString::fromLocal8Bit(argsFile.readAll()).split(QLatin1Char('\n'));
    if (args.size() < 2)
        return record;
    record.pid = args.at(0).toLongLong();
    // The count keeps empty arguments and drops the empty piece after the last newline.
    // "4711\n2\na\n\n" splits into 4711, 2, a and two empty strings, of which two are taken from
    // index 2: "a" and "".
    record.arguments = args.mid(2, args.at(1).toInt());
    record.environment = linesOf(path + QLatin1String(".env"));
    record.environment.sort();
    for (const QString &line : linesOf(path + QLatin1String(".signals"))) {
        // The mask is hexadecimal and follows the first space: "SigBlk: 80" gives 128, which is
        // bit 7 and so signal 8. A line with any other name goes into `ignored`.
        const quint64 mask = line.section(QLatin1Char(' '), 1).trimmed().toULongLong(nullptr, 16);
        (line.startsWith(QLatin1String("SigBlk:")) ? record.blocked : record.ignored) = mask;
    }
    for (const QString &fd : linesOf(path + QLatin1String(".fds")))
        record.descriptors.append(fd.toInt());
    return record;
}

bool isShellVariable(const QString &assignment)
{
    static const QStringList names = { "PWD", "OLDPWD", "SHLVL", "_" };
    return names.contains(assignment.section(QLatin1Char('='), 0, 0));
}

ChildSetup::ChildSetup()
    : env(userEnvironment()), m_dir(std::make_unique<QTemporaryDir>())
{
    if (!m_dir->isValid())
        qFatal("no temporary folder for a child process");
    for (const char *folder : { "bin", "drive_c", "runtime", "home" })
        QDir(m_dir->path()).mkpath(QLatin1String(folder));
    QFile::setPermissions(runtimeFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
    env.insert(QStringLiteral("HINTRO_DRIVE_C"), driveFolder());
    // The viewer folder comes first, so a shim is found before an installed program of the same
    // name.
    env.insert(QStringLiteral("PATH"), viewerFolder() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
}

QString ChildSetup::path(const QString &relative) const
{
    return relative.isEmpty() ? m_dir->path() : m_dir->filePath(relative);
}

void ChildSetup::addDocument(const QString &relative, const QByteArray &text) const
{
    const QString file = driveFolder() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(file).path());
    QFile document(file);
    if (!document.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file));
    document.write(text);
}

QString ChildSetup::addViewer(const QString &name, ShimEnd end) const
{
    const QString shim = viewerFolder() + QLatin1Char('/') + name;
    writeShimViewer(shim, end);
    return shim;
}

// Copies the display's name, so the server must be started before this call, and a program started
// earlier does not see the change.
ChildSetup &ChildSetup::onDisplay(const XServer &x)
{
    env.insert(QStringLiteral("DISPLAY"), x.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return *this;
}

QStringList withUserDatabaseHome(const QString &home, const QString &program)
{
    // The user database of the child's own: its one entry is the user the child runs as.
    static int count = 0;
    // The process id and the counter together keep the file names apart between test programs
    // running at once and between calls within one.
    const QString file = QDir::temp().filePath(QStringLiteral("hintro-test-passwd-%1-%2").arg(::getpid()).arg(++count));
    // As root, a mount namespace; as another user, also a user namespace in which the user is
    // root, which brings the right to mount within it. unshare and sh then exec the program,
    // so that the process started is the program's own.
    const bool root = ::geteuid() == 0;
    QFile entry(file);
    // For a user other than root the entry has id 0, because --map-root-user makes that user
    // appear as 0 inside the namespace, and the lookup there goes by that id.
    if (!entry.open(QIODevice::WriteOnly)
        || entry.write(QStringLiteral("tester:x:%1:%2:tester:%3:/bin/sh\n")
                           .arg(root ? ::getuid() : 0).arg(root ? ::getgid() : 0).arg(home).toLocal8Bit()) < 0)
        qFatal("cannot write %s", qPrintable(file));
    entry.close();
    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ReadOther);
    QStringList command{ QStringLiteral("unshare") };
    if (!root)
        command << QStringLiteral("--user") << QStringLiteral("--map-root-user");
    // After -c and the script, sh takes the next argument as $0, here the database file, and the
    // rest as "$@", here the program and whatever the caller appends. Private propagation keeps
    // the mount over /etc/passwd from showing outside the child.
    command << QStringLiteral("--mount") << QStringLiteral("--propagation") << QStringLiteral("private") << QStringLiteral("--")
            << QStringLiteral("/bin/sh") << QStringLiteral("-c") << QStringLiteral(R"(mount --bind "$0" /etc/passwd && exec "$@")")
            << file << (program.isEmpty() ? builtProgram() : program);
    return command;
}

ProcessStat processStat(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    // "pid (name) state ppid ...": the name may hold spaces, so read from its closing bracket.
    const QByteArray line = stat.readAll();
    // The last closing bracket is the right one, as the name may itself contain brackets.
    const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return {};
    // Skipping the bracket and the space puts the state, the third field of the line, at index 0.
    // utime and stime, fields 14 and 15, are therefore at 11 and 12. At 100 ticks a second, 250
    // ticks make 2500 ms.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    const qint64 ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();   // utime, stime
    return { fields.value(0).isEmpty() ? char(0) : fields.value(0).at(0), fields.value(1).toLongLong(),
             line.mid(open + 1, close - open - 1), ticks * 1000 / ::sysconf(_SC_CLK_TCK) };
}

qint64 peakMemoryKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

RunningProgram::~RunningProgram()
{
    if (running())
        end();
}

bool RunningProgram::start(const ChildSetup &setup, const QStringList &arguments, const QString &program)
{
    if (folder.isEmpty())
        m_process.setWorkingDirectory(setup.path());
    return start(setup.env, arguments, program);
}

bool RunningProgram::start(const QProcessEnvironment &env, const QStringList &arguments, const QString &program)
{
    m_process.setProcessEnvironment(env);
    if (!folder.isEmpty())
        m_process.setWorkingDirectory(folder);
    const bool group = ownGroup;
    const std::function<void()> before = inChild;
    m_process.setChildProcessModifier([group, before] {
        if (group)
            ::setpgid(0, 0);
        if (before)
            before();
    });
    m_errors.clear();
    m_output.clear();
    m_process.start(program.isEmpty() ? builtProgram() : program, arguments);
    return m_process.waitForStarted(5000);
}

QString RunningProgram::window(const QString &caption, int timeoutMs)
{
    if (!m_x)
        qFatal("the program was started on no X server of the test's");
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (const QString id = m_x->windowCalled(caption); !id.isEmpty())
            return id;
        if (!running() || clock.elapsed() > timeoutMs)
            return {};
        QTest::qWait(50);
    }
}

bool RunningProgram::windowGone(const QString &caption, int timeoutMs) const
{
    if (!m_x)
        qFatal("the program was started on no X server of the test's");
    QElapsedTimer clock;
    clock.start();
    while (!m_x->windowCalled(caption).isEmpty()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

QString RunningProgram::why()
{
    if (running())
        return QStringLiteral("no window showed");
    return QStringLiteral("the program ended with status %1: %2").arg(status()).arg(errors());
}

bool RunningProgram::signal(int number, bool toGroup) const
{
    const pid_t pid = pid_t(m_process.processId());
    return pid > 0 && ::kill(toGroup ? -pid : pid, number) == 0;
}

bool RunningProgram::finished(int timeoutMs)
{
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
}

int RunningProgram::end()
{
    if (running()) {
        signal(SIGTERM);
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    return status();
}

int RunningProgram::status() const
{
    if (m_process.state() != QProcess::NotRunning || m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

QString RunningProgram::errors()
{
    m_errors += QString::fromLocal8Bit(m_process.readAllStandardError());
    return m_errors;
}

QByteArray RunningProgram::output()
{
    m_output += m_process.readAllStandardOutput();
    return m_output;
}

Compositor::~Compositor()
{
    m_process.terminate();
    m_process.waitForFinished(5000);
}

QString Compositor::start()
{
    if (const QString missing = missingProgram(QStringLiteral("weston"), QStringLiteral("weston")); !missing.isEmpty())
        return missing;
    if (!m_runtime.isValid())
        return QStringLiteral("no runtime folder");
    QProcessEnvironment env = userEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("weston"), { QStringLiteral("--backend=headless-backend.so"),
                                                QStringLiteral("--shell=kiosk-shell.so"), QStringLiteral("--no-config"),
                                                QStringLiteral("--socket=") + socket() });
    if (!m_process.waitForStarted(5000))
        return QStringLiteral("weston cannot be started");
    const QString path = m_runtime.filePath(socket());
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(path) && m_process.state() == QProcess::Running && clock.elapsed() < 10000)
        QTest::qWait(20);
    if (!QFile::exists(path))
        return QStringLiteral("weston made no socket: ") + QString::fromLocal8Bit(m_process.readAll());
    return {};
}

bool hasMapped(qint64 pid, const QByteArray &library)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}
