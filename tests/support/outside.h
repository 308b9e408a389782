// Helpers for tests that run the built program from outside: a private X server driven with
// xdotool, shim viewers that note what they were given, and the environment of a user's shell.
#pragma once

#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The environment of a user's shell: the offscreen platform of the test run is not passed on.
QProcessEnvironment userEnvironment();

// A display number that no X server on this machine has taken.
QString freeDisplay();

// A private Xvfb, 800x600, ended with the object. start() says why it failed, "" on success.
class XServer
{
public:
    ~XServer();
    QString start();
    QString display() const { return m_display; }

    QString xdotool(const QStringList &args, bool *succeeded = nullptr) const;
    QString windowCalled(const QString &caption) const;  // "" while no such window is visible
    void clickIn(const QString &window, QPoint at) const; // at counted from its top-left corner
    void keyIn(const QString &window, const QString &key) const;

    // Runs `program` on this server (its own platform, X11, whatever the test runs on) with a
    // runtime folder of its own, for at most 20 s; its standard output, a line each, and its
    // exit status (-1 when it did not end in time).
    struct Run { QStringList output; int status = -1; };
    Run run(const QString &program, const QStringList &arguments) const;

private:
    QProcess m_process;
    QString m_display;
};

// An executable script at `path` that notes its process id and arguments in path.args and
// its environment in path.env, then stays open for at most a minute (or ends at once).
// Each note is written whole: a file that is there is complete.
void writeShimViewer(const QString &path, bool staysOpen = true);
struct ShimRecord {
    qint64 pid = 0;                       // 0 while the shim has not run
    QStringList arguments;
    QStringList environment;              // NAME=value, sorted
};
ShimRecord shimRecord(const QString &path);

// The variables a shell sets for itself when it starts; a shim's environment has them too.
bool isShellVariable(const QString &assignment);
