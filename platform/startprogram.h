// Program start: "PROGRAM ARG" started on this system without waiting, and the seam tests use.
// Qt Core alone but for startProgram() and StartRecorder, which tell in the message box and
// come with the run-time: the search service checks and starts as the window does.
#pragma once

#include "documentfiles.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Window style of a started program: 1 opens its window normally and activates it.
constexpr int kNormalWindow = 1;

// Starts "PROGRAM ARG" without waiting and returns its task value (0 when nothing started).
// ARG is a DOS path on drive c:, which stands for the host's drive folder; PROGRAM is looked
// for on the host's PATH. What cannot be started is told in a message box, and on stderr.
qint64 startProgram(const QString &commandLine, int windowStyle);

// Starts "PROGRAM ARG" as startProgram() does, but tells nobody: the task value, or 0 and
// the message startProgram() would show (one line, outside text escaped). `activation`
// (NAME=value) is what this one start gets beyond the host's environment, in place of the
// same names there: the desktop's start-up notice for the window it opens.
struct Started { qint64 task = 0; QString refusal; };
Started tryStart(const QString &commandLine, const QList<QByteArray> &activation = {});

// What program start needs of the system it runs on, handed over once by the program's start.
struct HostSystem {
    DriveFolder drive;                   // where the document paths lead
    QList<QByteArray> environment;        // what every started program gets: NAME=value, byte for byte
    void (*childSetUp)() = nullptr;       // run in each started program just before it starts
};
void setHostSystem(const HostSystem &host);

// While a StartRecorder lives, startProgram() records the command line and window style
// instead of starting anything; the real start comes back when it goes out of scope.
class StartRecorder
{
public:
    StartRecorder();
    ~StartRecorder();
    StartRecorder(const StartRecorder &) = delete;
    StartRecorder &operator=(const StartRecorder &) = delete;

    QStringList commandLines() const { return m_commandLines; }
    QList<int> windowStyles() const { return m_windowStyles; }

private:
    friend qint64 startProgram(const QString &, int);
    StartRecorder *m_outer;
    QStringList m_commandLines;
    QList<int> m_windowStyles;
};
