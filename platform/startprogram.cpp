// Program start on Linux: "PROGRAM ARG" starts PROGRAM from PATH on ARG, a DOS path on drive c:.
#include "startprogram.h"

#include "internal/hostfiles.h"
#include "messagebox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace {
StartRecorder *g_recorder = nullptr;
HostSystem g_host = { {}, QStringLiteral("no drive folder has been given."), {} };

void tell(const QString &text)
{
    messageBox(text, kOkOnly, QCoreApplication::applicationName());
}

qint64 startDetached(const QString &program, const Viewer &viewer, const QString &document)
{
    // Detached: no shell, not tracked, no zombie, and it runs on after this program ends. It
    // gets the environment the user started this program with, not what the program set for
    // itself.
    QProcess process;
    process.setProgram(viewer.path);
    process.setArguments({ document });
    process.setProcessEnvironment(hostSystem().environment);
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        tell(QStringLiteral("Cannot start %1 (%2): %3.").arg(program, viewer.path, process.errorString()));
        return 0;
    }
    return pid;
}

// Window style 1, a normal and activated window, is the viewer's and the window manager's matter.
qint64 startOnHost(const QString &commandLine, int windowStyle)
{
    Q_UNUSED(windowStyle);
    const HostSystem &host = hostSystem();
    const QString program = commandLine.section(QLatin1Char(' '), 0, 0);
    const QString dosPath = commandLine.section(QLatin1Char(' '), 1);
    if (host.driveFolder.isEmpty()) {
        tell(QStringLiteral("Cannot open the document %1: %2").arg(dosPath, host.noDriveFolder));
        return 0;
    }
    const QString named = hostPath(host.driveFolder, dosPath);
    if (named.isEmpty()) {
        tell(QStringLiteral("Cannot start %1 on \"%2\": only a document on drive c:, inside %3, can be opened.")
                 .arg(program, dosPath, host.driveFolder));
        return 0;
    }
    // A drive folder filled from an archive or a shared disk must not send the viewer elsewhere
    // through a symbolic link; links that stay inside it serve as the file they lead to.
    const QString drive = finalPath(host.driveFolder);
    const QString document = finalPath(named);
    if (document.isEmpty()) {
        tell(QStringLiteral("Cannot open the document %1: the symbolic links of %2 go round in a loop.")
                 .arg(dosPath, named));
        return 0;
    }
    if (!isInside(document, drive)) {
        tell(QStringLiteral("Cannot open the document %1: %2 leads to %3, outside the drive folder %4.")
                 .arg(dosPath, named, document, drive));
        return 0;
    }
    const Viewer viewer = findViewer(program, host.environment);
    if (viewer.path.isEmpty()) {
        tell(QStringLiteral("Cannot start %1: there is no program of that name on PATH, "
                            "and no xdg-open to stand in for it.").arg(program));
        return 0;
    }
    // xdg-open cannot tell the user about a missing document; a real viewer deals with it itself.
    if (viewer.standIn && !QFileInfo::exists(document)) {
        tell(QStringLiteral("Cannot find the document %1 (looked for %2).").arg(dosPath, document));
        return 0;
    }
    return startDetached(program, viewer, document);
}
} // namespace

void setHostSystem(const HostSystem &host)
{
    g_host = host;
}

const HostSystem &hostSystem()
{
    return g_host;
}

StartRecorder::StartRecorder() : m_outer(g_recorder)
{
    g_recorder = this;
}

StartRecorder::~StartRecorder()
{
    g_recorder = m_outer;
}

qint64 startProgram(const QString &commandLine, int windowStyle)
{
    if (g_recorder) {
        g_recorder->m_commandLines.append(commandLine);
        g_recorder->m_windowStyles.append(windowStyle);
        return 0;
    }
    return startOnHost(commandLine, windowStyle);
}
