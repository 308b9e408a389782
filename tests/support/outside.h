// The kit for what a test runs outside its own process: the built program or the test program
// itself as a child, a private X server, the one shim viewer, and what /proc tells of a process.
//
//   missingProgram("Xvfb", "xvfb")      "" when the program is on PATH, else the one line a test
//                                       fails with, naming the Debian package that brings it;
//                                       missingGtkThemePlugin() the same for the GTK theme
//   ChildSetup child;                   a temporary folder with runtime/ (mode 700), drive_c/ and
//                                       bin/; child.env is a user's shell's environment (the test
//                                       run's platform not passed on) with XDG_RUNTIME_DIR,
//                                       HINTRO_DRIVE_C and PATH (bin/ first) pointing there
//   child.onDisplay(x)                  DISPLAY of that server, QT_QPA_PLATFORM=xcb
//   child.addViewer("notepad.exe")      the shim viewer in bin/; shimRecord() reads what it noted
//   runChild(program, args, env)        runs to its end: standard output by lines, stderr, status
//   runScenario(name, env)              this test program again as `--scenario NAME` (see
//                                       isScenario() in support.h for the child's side)
//   XServer x; x.start()                a private Xvfb (-displayfd), 1024x768 at 96 dpi unless
//                                       told; x.windowCalled(caption), x.geometryOf(window),
//                                       x.clickIn(window, point), x.clickOn(window, point of a
//                                       control from controlPoint()), x.keyIn(window, key),
//                                       x.tool("xprop", args) any other X client on it,
//                                       x.run(program, args) a child on it to its end
//   x.startWindowManager()              openbox on it; x.frameOf(window) the frame it adds
//   processStat(pid)                    state, parent, name and processor time from /proc/PID/stat;
//                                       peakMemoryKb(pid) its peak resident memory so far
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

#include <memory>

// The one line a test fails with when `program` is not on PATH: it names the Debian package
// that brings it (scripts/install-deps installs them all). "" when it is there.
QString missingProgram(const QString &program, const QString &package);
// The same for Qt's GTK theme plugin, which the desktop-theme runs load.
QString missingGtkThemePlugin();

// The environment of a user's shell: the offscreen platform of the test run is not passed on.
QProcessEnvironment userEnvironment();

// A display number that no X server on this machine has taken.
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

// How the shim viewer ends once it has noted its start.
enum class ShimEnd {
    AtOnce,
    StaysOpen,                            // for at most a minute
    WhenReleased,                         // once path.release exists, or after five seconds
};

// The one shim viewer, tests/support/shimviewer.sh, copied to `path`: an executable script that
// notes, for its last start, its process id and arguments (path.args), its environment
// (path.env), its blocked and ignored signals (path.signals) and its open descriptors
// (path.fds), and appends "PID COUNT ARGUMENTS" to path.runs for every start. path.args is
// written last and whole: once it is there, every note of that start is complete. Writing the
// shim removes the notes of an earlier one. Once it has noted its start, the shim runs with
// PATH=/usr/bin:/bin, whatever it was given. The shell scripts use the same file (add_viewer in
// tests/e2e/lib.sh).
void writeShimViewer(const QString &path, ShimEnd end = ShimEnd::StaysOpen);
struct ShimRecord {
    qint64 pid = 0;                       // 0 while the shim has not run
    QStringList arguments;                // as given: an empty one is kept
    QStringList environment;              // NAME=value, sorted
    quint64 blocked = 0, ignored = 0;     // signal masks, bit n-1 for signal n
    QList<int> descriptors;               // the shell's own, for its script, among them
    QStringList runs;                     // "PID FIRST-ARGUMENT", one for every start
};
ShimRecord shimRecord(const QString &path);

// The variables a shell sets for itself when it starts; a shim's environment has them too.
bool isShellVariable(const QString &assignment);

// A child process's surroundings: a temporary folder with runtime/ (mode 700), drive_c/ and
// bin/, and the environment a user's shell would give it, pointed at them.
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
// The most resident memory the process has had so far (VmHWM of /proc/PID/status), in KiB;
// 0 when there is no such process.
qint64 peakMemoryKb(qint64 pid);
