// Program start as the windows use it: a refusal told in the program's message box, and the seam tests use.
#include "startprogram.h"

#include "messagebox.h"
#include "streams.h"

#include <QCoreApplication>

namespace {
StartRecorder *g_recorder = nullptr;

// Said in a message box, and on stderr, where a desktop keeps it in the session's log.
void tell(const QString &text)
{
    complain(text);
    messageBox(text, kOkOnly, QCoreApplication::applicationName());
}
} // namespace

StartRecorder::StartRecorder() : m_outer(g_recorder)
{
    g_recorder = this;
}

StartRecorder::~StartRecorder()
{
    g_recorder = m_outer;
}

// Window style 1, a normal and activated window, is the viewer's and the window manager's matter.
qint64 startProgram(const QString &commandLine, int windowStyle)
{
    if (g_recorder) {
        g_recorder->m_commandLines.append(commandLine);
        g_recorder->m_windowStyles.append(windowStyle);
        return 0;
    }
    const Started started = tryStart(commandLine);
    if (!started.task)
        tell(started.refusal);
    return started.task;
}
