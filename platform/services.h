// The run-time's services: message box, program start and end of program, with the seam tests use.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Message box buttons codes and answer codes.
constexpr int kOkOnly = 0;
constexpr int kYesNo = 4;                 // Yes and No, no icon, Yes the default
constexpr int kAnswerOk = 1;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;

// Blocks until answered; other windows' events, timer ticks included, go on meanwhile.
// Returns 0 when the program ends while the box is open.
int messageBox(const QString &prompt, int buttons, const QString &title);

// Window style of a started program: 1 opens its window normally and activates it.
constexpr int kNormalWindow = 1;

// Starts "PROGRAM ARG" without waiting and returns its task value (0 when nothing started).
qint64 startProgram(const QString &commandLine, int windowStyle);

// Ends the program at once: every window closes and no further handler runs.
void endProgram();
// True once the program has ended, by endProgram() or with its last form.
bool programEnded();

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

// Inside the run-time: the forms report their last unload, and the event loop reports its run.
void lastFormUnloaded();
void setEventLoopRunning(bool running);
void programRestarted();                  // a form loads while none is loaded
// Carries out a command line on this system; startProgram() hands over to it.
qint64 startOnHost(const QString &commandLine, int windowStyle);
