// Program start on Linux: "PROGRAM ARG" starts PROGRAM from PATH on ARG, a DOS path on drive c:.
#include "startprogram.h"

#include "internal/hostfiles.h"
#include "internal/refusal.h"
#include "internal/spawn.h"
#include "messagebox.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
StartRecorder *g_recorder = nullptr;
HostSystem g_host = { {}, QStringLiteral("no drive folder has been given."), {}, nullptr };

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
} // namespace

namespace {
// The drive folder with its links followed, once for every document checked at one time.
Reached reachedDrive()
{
    return g_host.driveFolder.isEmpty() ? Reached{} : finalPath(g_host.driveFolder);
}

// What the checks of a document path find: the file it leads to, and whether one is there.
struct Found {
    QByteArray document;
    bool exists = false;
};
struct Looked {
    QByteArray named;                     // the host path the DOS path names; "" for none
    std::variant<Found, Refusal> found;
};

Looked checkDocument(const QString &program, const QString &dosPath, const Reached &drive,
                     FolderEntries *read = nullptr)
{
    const auto refused = [&](Refusal::Kind kind, QList<QByteArray> paths = {}, QString reason = {}) {
        return Refusal{ kind, program, dosPath, std::move(paths), std::move(reason) };
    };
    if (g_host.driveFolder.isEmpty())
        return { {}, refused(Refusal::NoDriveFolder, {}, g_host.noDriveFolder) };
    const QByteArray named = hostPath(g_host.driveFolder, dosPath, read);
    if (named.isEmpty())
        return { {}, refused(Refusal::NotOnDrive, { g_host.driveFolder }) };
    // A drive folder filled from an archive or a shared disk must not send the viewer elsewhere
    // through a symbolic link; links that stay inside it serve as the file they lead to. This is
    // checked as the document is opened: a link changed after that is the viewer's matter.
    // Below the drive folder, only the document's own part of the path is followed again.
    const Reached document = drive.problem ? finalPath(named)
                                           : finalPathBelow(drive, named.mid(g_host.driveFolder.size() + 1));
    const QByteArray linked = document.problem ? named : g_host.driveFolder;
    if (document.problem == Reached::LinkLoop || drive.problem == Reached::LinkLoop)
        return { named, refused(Refusal::LinkLoop, { linked }) };
    if (document.problem || drive.problem)
        return { named, refused(Refusal::TooManyLinks, { linked }, QString::number(kMostLinks)) };
    if (!isInside(document.path, drive.path))
        return { named, refused(Refusal::LeadsOutside, { named, document.path, drive.path }) };
    struct stat info;
    const bool exists = ::stat(document.path.constData(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode))
        return { named, refused(Refusal::NotAFile, { document.path }, kindOf(info.st_mode)) };
    if (exists && ::access(document.path.constData(), R_OK) != 0)
        return { named, refused(Refusal::Unreadable, { document.path }, QString::fromLocal8Bit(std::strerror(errno))) };
    return { named, Found{ document.path, exists } };
}
} // namespace

std::variant<ToStart, Refusal> checkStart(const QString &commandLine)
{
    const QString program = commandLine.section(QLatin1Char(' '), 0, 0);
    const QString dosPath = commandLine.section(QLatin1Char(' '), 1);
    const Looked looked = checkDocument(program, dosPath, reachedDrive());
    if (const auto *refusal = std::get_if<Refusal>(&looked.found))
        return *refusal;
    const Found &found = std::get<Found>(looked.found);
    const auto refused = [&](Refusal::Kind kind, QList<QByteArray> paths = {}, QString reason = {}) {
        return Refusal{ kind, program, dosPath, std::move(paths), std::move(reason) };
    };
    const Viewer viewer = findViewer(program, g_host.environment);
    if (viewer.danglingLinks == Reached::LinkLoop)
        return refused(Refusal::ViewerLinkLoop, { viewer.dangling });
    if (viewer.danglingLinks == Reached::TooManyLinks)
        return refused(Refusal::ViewerTooManyLinks, { viewer.dangling }, QString::number(kMostLinks));
    if (!viewer.dangling.isEmpty())
        return refused(Refusal::ViewerLinkToNothing, { viewer.dangling, viewer.danglingTarget });
    if (viewer.path.isEmpty())
        return refused(Refusal::NoViewer);
    // xdg-open cannot tell the user about a missing document; a real viewer deals with it itself.
    if (viewer.standIn && !found.exists)
        return refused(Refusal::MissingDocument, { found.document });
    return ToStart{ program, found.document, viewer };
}

QList<DocumentFile> documentFiles(const QStringList &commandLines)
{
    const Reached drive = reachedDrive();
    FolderEntries read;
    QList<DocumentFile> files;
    for (const QString &commandLine : commandLines) {
        const Looked looked = checkDocument(commandLine.section(QLatin1Char(' '), 0, 0),
                                            commandLine.section(QLatin1Char(' '), 1), drive, &read);
        if (const auto *refusal = std::get_if<Refusal>(&looked.found))
            files.append({ looked.named, false, worded(*refusal) });
        else
            files.append({ std::get<Found>(looked.found).document, std::get<Found>(looked.found).exists, {} });
    }
    return files;
}

Started tryStart(const QString &commandLine)
{
    const auto checked = checkStart(commandLine);
    if (const auto *refusal = std::get_if<Refusal>(&checked))
        return { 0, worded(*refusal) };
    const ToStart &start = std::get<ToStart>(checked);
    // Detached: no shell, not tracked, no zombie, and it runs on after this program ends. It
    // gets the environment the user started this program with, not what the program set for
    // itself, and the document path byte for byte.
    const Spawned spawned = spawnDetached(start.viewer.path, { start.document }, g_host.environment, g_host.childSetUp);
    if (!spawned.pid)
        return { 0, worded({ Refusal::ViewerFailed, start.program, {}, { start.viewer.path }, spawned.error }) };
    return { spawned.pid, {} };
}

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
    if (!started.task)
        tell(started.refusal);
    return started.task;
}
