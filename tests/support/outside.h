// The kit for what a test runs outside its own process: the built program or the test program
// itself as a child, a private X server, the one shim viewer, and what /proc tells of a process.
//
//   missingProgram("Xvfb", "xvfb")      "" when the program is on PATH, else the one line a test
//                                       fails with, naming the Debian package that brings it;
//                                       missingGtkThemePlugin() the same for the GTK theme
//   ChildSetup child;                   a temporary folder with runtime/ (mode 700), drive_c/ and
//                                       bin/ and home/; child.env is a user's shell's environment
//                                       (the test run's platform not passed on) with HOME,
//                                       XDG_RUNTIME_DIR, HINTRO_DRIVE_C and PATH (bin/, then the
//                                       system's folders) pointing there
//   withUserDatabaseHome(home)          the command that runs the program with a user database
//                                       that names `home` as its user's home folder
//   child.onDisplay(x)                  DISPLAY of that server, QT_QPA_PLATFORM=xcb
//   child.addViewer("notepad.exe")      the shim viewer in bin/; shimRecord() reads what it noted
//   runChild(program, args, env)        runs to its end: standard output by lines, stderr, status
//   runScenario(name, env)              this test program again as `--scenario NAME` (see
//                                       isScenario() in support.h for the child's side)
//   DisplayLock lock; lock.take()       a display number of this process's own, locked as an X
//                                       server locks it; freeDisplay() one that none serves
//   XServer x; x.start()                a private Xvfb (-displayfd), 1024x768 at 96 dpi unless
//                                       told; x.windowCalled(caption), x.geometryOf(window),
//                                       x.clickIn(window, point), x.clickOn(window, point of a
//                                       control from controlPoint()), x.keyIn(window, key),
//                                       x.tool("xprop", args) any other X client on it,
//                                       x.run(program, args) a child on it to its end
//   x.startWindowManager()              openbox on it; x.frameOf(window) the frame it adds
//   RunningProgram hintro(x);           the built program (or a scenario) started in a ChildSetup
//   hintro.start(setup, args)           on x: hintro.window(kMainCaption) waits for a window by
//                                       its caption, hintro.end() / hintro.finished() its status;
//                                       what still runs when it goes is ended
//   Compositor c; c.start()             a private headless weston for Wayland runs
//   processStat(pid)                    state, parent, name and processor time from /proc/PID/stat;
//                                       peakMemoryKb(pid) its peak resident memory so far;
//                                       hasMapped(pid, library) whether it has loaded a library
#pragma once

#include <QMargins>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// The one line a test fails with when something it needs is not installed: "WHAT is missing:
// install the Debian package PACKAGE", which scripts/install-deps installs (the shell kit's
// missing() says the same).
QString missingPackage(const QString &what, const QString &package);
// That line when `program` is not on PATH; "" when it is there.
QString missingProgram(const QString &program, const QString &package);
// The same for Qt's GTK theme plugin, which the desktop-theme runs load.
QString missingGtkThemePlugin();

// Removes or sets what tests/support/hermetic.env lists: the scales, styles, themes, desktop,
// input methods and accessibility switches of the session the tests run in, and the locale.
void makeHermetic(QProcessEnvironment &env);
// The environment of a user's shell on a plain desktop: the offscreen platform of the test run
// is not passed on, nor anything of makeHermetic()'s list.
QProcessEnvironment userEnvironment();

// A display number held as an X server holds one: its lock file /tmp/.XN-lock names this
// process, so no X server, display recorder or other test takes the number while the object
// lives. take() gives ":N", the lowest from `from` on with no lock and no socket file, or "" when
// none is left.
class DisplayLock
{
public:
    DisplayLock() = default;
    ~DisplayLock() { release(); }
    DisplayLock(const DisplayLock &) = delete;
    DisplayLock &operator=(const DisplayLock &) = delete;
    QString take(int from = 97);
    void release();
    QString display() const { return m_number < 0 ? QString() : QStringLiteral(":%1").arg(m_number); }
    int number() const { return m_number; }

private:
    int m_number = -1;
};

// A display number that no X server serves, held for this test program until it ends.
QString freeDisplay();

// Where a user clicks on a control: its centre, counted from the top left of its form's client
// area, and the client area's height. The menu bar above the client area is as high as the
// platform draws it, so on a window the point is counted up from the window's bottom edge.
struct ControlPoint {
    QPoint inClient;
    int clientHeight = 0;
};

// A child run to its end: its standard output, a line each, its standard error, and its exit
// status (-1 when it crashed or did not end in time).
struct ChildRun {
    QStringList output;
    QString errors;
    int status = -1;
};
ChildRun runChild(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
                  int timeoutMs = 20000);
// This test program run again as `--scenario NAME`.
ChildRun runScenario(const QString &name, const QProcessEnvironment &env);

// A private Xvfb at 96 dpi, ended with the object. start() says why it failed, "" on success.
class XServer
{
public:
    ~XServer();
    QString start(QSize screen = QSize(1024, 768));
    QString display() const { return m_display; }
    qint64 processId() const { return m_process.processId(); }   // to stop and resume it
    // Starts openbox on this server and waits until it manages windows; "" on success.
    QString startWindowManager();
    QMargins frameOf(const QString &window) const;        // its frame's width at each side

    // An X client (xdotool, xprop, xwininfo...) run on this server to its end: its output.
    QString tool(const QString &program, const QStringList &args, bool *succeeded = nullptr) const;
    QString xdotool(const QStringList &args, bool *succeeded = nullptr) const;
    QString windowCalled(const QString &caption) const;  // "" while no such window is visible
    QRect geometryOf(const QString &window) const;        // its client area on the screen
    void clickIn(const QString &window, QPoint at) const; // at counted from its top-left corner
    void clickOn(const QString &window, const ControlPoint &control) const;
    void keyIn(const QString &window, const QString &key) const;

    // Runs `program` on this server (its own platform, X11, whatever the test runs on) with a
    // runtime folder of its own, for at most 20 s.
    ChildRun run(const QString &program, const QStringList &arguments) const;
    using Run = ChildRun;

private:
    QProcess m_process;
    QProcess m_windowManager;
    QString m_display;
};

// The built program, build/hintro.
QString builtProgram();

// A private headless Wayland compositor, weston, with a runtime folder of its own; ended with
// the object. start() says why it failed, "" on success.
class Compositor
{
public:
    ~Compositor();
    QString start();
    QString runtimeDir() const { return m_runtime.path(); }
    QString socket() const { return QStringLiteral("hintro-test-wayland"); }

private:
    QTemporaryDir m_runtime;
    QProcess m_process;
};

// Whether the process has the library (a file name, "libqxcb.so") mapped: its plugin loaded.
bool hasMapped(qint64 pid, const QByteArray &library);

// The captions of the program's windows, as its forms and its exit question show them.
inline const QString kMainCaption = QStringLiteral("Hintro! v1.1");
inline const QString kAboutCaption = QStringLiteral("About Hintro! v1.1");
inline const QString kExitCaption = QStringLiteral("Exit from Hintro! v1.1");
inline const QString kMessageCaption = QStringLiteral("hintro");      // every other message box

class ChildSetup;

// A program started as a user would start it: the built program unless another is named (a
// copy of it, this test program for a scenario), in a ChildSetup's folders with its environment
// or one made from it. On the X server it was given, its windows are waited for by their
// captions. Whatever still runs when the object goes is ended: SIGTERM, SIGKILL after 5 s.
class RunningProgram
{
public:
    RunningProgram() = default;
    explicit RunningProgram(const XServer &x) : m_x(&x) {}
    ~RunningProgram();
    RunningProgram(const RunningProgram &) = delete;
    RunningProgram &operator=(const RunningProgram &) = delete;

    std::function<void()> inChild;                        // run in its process before it starts
    QString folder;                                       // its working folder: the setup's when ""
    bool ownGroup = false;                                // a process group of its own, as a shell's job

    // Starts `program` (the built one when "") with `arguments` in the setup's environment as
    // it is now, or in `env`; false when it could not be started.
    bool start(const ChildSetup &setup, const QStringList &arguments = {}, const QString &program = {});
    bool start(const QProcessEnvironment &env, const QStringList &arguments = {}, const QString &program = {});

    // Waits for a visible window with this caption: its id, or "" when none showed in time or
    // the program ended first (why() tells).
    QString window(const QString &caption, int timeoutMs = 10000);
    bool windowGone(const QString &caption, int timeoutMs = 5000) const;
    QString why();                                        // "the program ended: STDERR" or "no window showed"

    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // Sends a signal to the program, or to its process group; true when it was sent.
    bool signal(int number, bool toGroup = false) const;
    // Waits for its end: true when it ended of itself within the time, then status() tells.
    bool finished(int timeoutMs = 5000);
    // Ends it as the desktop would (SIGTERM, SIGKILL after five seconds): its status.
    int end();
    int status() const;                                   // its exit status; -1 for a crash or while it runs
    QString errors();                                     // its standard error so far
    QByteArray output();                                  // its standard output so far

private:
    const XServer *m_x = nullptr;
    QProcess m_process;
    QString m_errors;
    QByteArray m_output;
};

// How the shim viewer ends once it has noted its start.
enum class ShimEnd {
    AtOnce,
    StaysOpen,                            // for at most a minute
    WhenReleased,                         // once path.release exists, or after five seconds
};

// The one shim viewer, tests/support/shimviewer.pl, copied to `path`: an executable script that
// notes, for its last start, its process id and arguments (path.args), its environment
// (path.env), its blocked and ignored signals (path.signals) and the descriptors it was started
// with (path.fds), and appends "PID COUNT ARGUMENTS" to path.runs for every start. path.args is
// written last and whole: once it is there, every note of that start is complete. Writing the
// shim removes the notes of an earlier one. Once it has noted its start, the shim runs with
// PATH=/usr/bin:/bin, whatever it was given. The shell scripts use the same file (add_viewer in
// tests/e2e/lib.sh). It is Perl, which takes the signal mask as it finds it where a shell would
// clear it, but ignores SIGFPE for itself.
void writeShimViewer(const QString &path, ShimEnd end = ShimEnd::StaysOpen);
struct ShimRecord {
    qint64 pid = 0;                       // 0 while the shim has not run
    QStringList arguments;                // as given: an empty one is kept
    QStringList environment;              // NAME=value, sorted
    quint64 blocked = 0, ignored = 0;     // signal masks, bit n-1 for signal n
    QList<int> descriptors;               // those it was started with, in order
    QStringList runs;                     // "PID FIRST-ARGUMENT", one for every start
};
ShimRecord shimRecord(const QString &path);

// The variables a shell sets for itself when it starts; a shim's environment has them too.
bool isShellVariable(const QString &assignment);

// A child process's surroundings: a temporary folder with runtime/ (mode 700), drive_c/, bin/
// and home/, and the environment a user's shell would give it, pointed at them.
class ChildSetup
{
public:
    ChildSetup();
    QString path(const QString &relative = {}) const;     // within the temporary folder
    QString runtimeFolder() const { return path(QStringLiteral("runtime")); }
    QString driveFolder() const { return path(QStringLiteral("drive_c")); }
    QString viewerFolder() const { return path(QStringLiteral("bin")); }
    // A file of the drive folder, its folders made on the way ("hintro/vocab.txt").
    void addDocument(const QString &relative, const QByteArray &text = "hints\n") const;
    // Writes the shim viewer as bin/NAME and gives its path.
    QString addViewer(const QString &name = QStringLiteral("notepad.exe"), ShimEnd end = ShimEnd::StaysOpen) const;
    ChildSetup &onDisplay(const XServer &x);
    bool isValid() const { return m_dir->isValid(); }

    QProcessEnvironment env;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// What /proc/PID/stat tells of a process: its state ('R', 'S', 'Z'...; 0 when there is no
// such process), its parent, its command name, and the processor time all its threads have
// used, in user and system mode together.
struct ProcessStat {
    char state = 0;
    qint64 parent = 0;
    QByteArray name;
    qint64 cpuMs = 0;
    bool running() const { return state != 0 && state != 'Z' && state != 'X'; }
};
ProcessStat processStat(qint64 pid);

// The command that runs `program` (the built one when "") so that the user database gives
// `home` as its user's home folder: a database of one entry laid over /etc/passwd in a mount
// namespace of the child's own. The user's real home is then nowhere in reach of a test that
// needs the home the database names. Its first element is the program to start, the rest the
// arguments before the program's own.
QStringList withUserDatabaseHome(const QString &home, const QString &program = {});
// The most resident memory the process has had so far (VmHWM of /proc/PID/status), in KiB;
// 0 when there is no such process.
qint64 peakMemoryKb(qint64 pid);
