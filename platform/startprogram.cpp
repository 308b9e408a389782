// Program start on Linux: "PROGRAM ARG" starts PROGRAM from PATH on ARG, a DOS path on drive c:.
#include "startprogram.h"

#include "internal/hostfiles.h"
#include "internal/spawn.h"
#include "messagebox.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
StartRecorder *g_recorder = nullptr;
HostSystem g_host = { {}, QStringLiteral("no drive folder has been given."), {}, nullptr };

// Host paths are shown as the system's encoding reads them.
QString shown(const QByteArray &path)
{
    return QFile::decodeName(path);
}

// Said in a message box, and on stderr, where a desktop keeps it in the session's log.
void tell(const QString &text)
{
    const QString name = QCoreApplication::applicationName();
    std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(text));
    messageBox(text, kOkOnly, name);
}

// What a document path names other than a file: a viewer is handed files only.
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a file");
}

Started startDetached(const QString &program, const Viewer &viewer, const QByteArray &document)
{
    // Detached: no shell, not tracked, no zombie, and it runs on after this program ends. It
    // gets the environment the user started this program with, not what the program set for
    // itself, and the document path byte for byte.
    const Spawned spawned = spawnDetached(viewer.path, { document }, g_host.environment, g_host.childSetUp);
    if (!spawned.pid)
        return { 0, QStringLiteral("Cannot start %1 (%2): %3.").arg(program, shown(viewer.path), spawned.error) };
    return { spawned.pid, {} };
}

DocumentFile refused(const QByteArray &path, const QString &refusal)
{
    return { path, false, refusal };
}

// The drive folder with its links followed, once for every document looked up at one time.
Reached reachedDrive()
{
    return g_host.driveFolder.isEmpty() ? Reached{} : finalPath(g_host.driveFolder);
}

DocumentFile findDocument(const QString &program, const QString &dosPath, const Reached &drive)
{
    if (g_host.driveFolder.isEmpty())
        return refused({}, QStringLiteral("Cannot open the document %1: %2").arg(dosPath, g_host.noDriveFolder));
    const QByteArray named = hostPath(g_host.driveFolder, dosPath);
    if (named.isEmpty())
        return refused({}, QStringLiteral("Cannot start %1 on \"%2\": only a document on drive c:, inside %3, can be opened.")
                               .arg(program, dosPath, shown(g_host.driveFolder)));
    // A drive folder filled from an archive or a shared disk must not send the viewer elsewhere
    // through a symbolic link; links that stay inside it serve as the file they lead to. This is
    // checked as the document is opened: a link changed after that is the viewer's matter.
    const Reached document = drive.problem ? finalPath(named)
                                           : finalPathBelow(drive.path, named.mid(g_host.driveFolder.size() + 1));
    if (document.problem == Reached::LinkLoop || drive.problem == Reached::LinkLoop)
        return refused(named, QStringLiteral("Cannot open the document %1: the symbolic links of %2 go round in a loop.")
                                  .arg(dosPath, shown(document.problem ? named : g_host.driveFolder)));
    if (document.problem || drive.problem)
        return refused(named, QStringLiteral("Cannot open the document %1: %2 leads through more than %3 symbolic links "
                                             "(too many symbolic links).")
                                  .arg(dosPath, shown(document.problem ? named : g_host.driveFolder)).arg(kMostLinks));
    if (!isInside(document.path, drive.path))
        return refused(named, QStringLiteral("Cannot open the document %1: %2 leads to %3, outside the drive folder %4.")
                                  .arg(dosPath, shown(named), shown(document.path), shown(drive.path)));
    struct stat info;
    const bool exists = ::stat(document.path.constData(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode))
        return refused(document.path, QStringLiteral("Cannot open the document %1: %2 is %3, not a file.")
                                          .arg(dosPath, shown(document.path), kindOf(info.st_mode)));
    if (exists && ::access(document.path.constData(), R_OK) != 0)
        return refused(document.path, QStringLiteral("Cannot read the document %1 (%2): %3.")
                                          .arg(dosPath, shown(document.path), QString::fromLocal8Bit(std::strerror(errno))));
    return { document.path, exists, {} };
}

struct Command {
    QString program;
    QString dosPath;
};
Command commandOf(const QString &commandLine)
{
    return { commandLine.section(QLatin1Char(' '), 0, 0), commandLine.section(QLatin1Char(' '), 1) };
}

Started startOnHost(const QString &commandLine)
{
    const auto [program, dosPath] = commandOf(commandLine);
    const DocumentFile document = findDocument(program, dosPath, reachedDrive());
    if (!document.refusal.isEmpty())
        return { 0, document.refusal };
    const Viewer viewer = findViewer(program, g_host.environment);
    if (!viewer.dangling.isEmpty())
        return { 0, QStringLiteral("Cannot start %1: %2 on PATH is a symbolic link to %3, which does not exist.")
                        .arg(program, shown(viewer.dangling), shown(viewer.danglingTarget)) };
    if (viewer.path.isEmpty())
        return { 0, QStringLiteral("Cannot start %1: there is no program of that name on PATH, "
                                   "and no xdg-open to stand in for it.").arg(program) };
    // xdg-open cannot tell the user about a missing document; a real viewer deals with it itself.
    if (viewer.standIn && !document.present)
        return { 0, QStringLiteral("Cannot find the document %1 (looked for %2).").arg(dosPath, shown(document.path)) };
    return startDetached(program, viewer, document.path);
}
} // namespace

void setHostSystem(const HostSystem &host)
{
    g_host = host;
}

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
    if (!started.refusal.isEmpty())
        tell(started.refusal);
    return started.task;
}

Started tryStart(const QString &commandLine)
{
    return startOnHost(commandLine);
}

QList<DocumentFile> documentFiles(const QStringList &commandLines)
{
    const Reached drive = reachedDrive();
    QList<DocumentFile> files;
    for (const QString &commandLine : commandLines) {
        const auto [program, dosPath] = commandOf(commandLine);
        files.append(findDocument(program, dosPath, drive));
    }
    return files;
}
