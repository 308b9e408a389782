// The document checks: a DOS path mapped into the drive folder, its links followed and kept inside, a readable file.
#include "documentfiles.h"

#include "internal/documentcheck.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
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

Reached reachedDrive(const DocumentDrive &drive)
{
    return drive.folder.isEmpty() ? Reached{} : finalPath(drive.folder);
}

Looked checkDocument(const QString &program, const QString &dosPath, const DocumentDrive &drive,
                     const Reached &reached, FolderEntries *read)
{
    const auto refused = [&](Refusal::Kind kind, QList<QByteArray> paths = {}, QString reason = {}) {
        return Refusal{ kind, program, dosPath, std::move(paths), std::move(reason) };
    };
    if (drive.folder.isEmpty())
        return { {}, refused(Refusal::NoDriveFolder, {}, drive.none) };
    const QByteArray named = hostPath(drive.folder, dosPath, read);
    if (named.isEmpty())
        return { {}, refused(Refusal::NotOnDrive, { drive.folder }) };
    // A drive folder filled from an archive or a shared disk must not send the viewer elsewhere
    // through a symbolic link; links that stay inside it serve as the file they lead to. This is
    // checked as the document is opened: a link changed after that is the viewer's matter.
    // Below the drive folder, only the document's own part of the path is followed again.
    const Reached document = reached.problem ? finalPath(named)
                                             : finalPathBelow(reached, named.mid(drive.folder.size() + 1));
    const QByteArray linked = document.problem ? named : drive.folder;
    if (document.problem == Reached::LinkLoop || reached.problem == Reached::LinkLoop)
        return { named, refused(Refusal::LinkLoop, { linked }) };
    if (document.problem || reached.problem)
        return { named, refused(Refusal::TooManyLinks, { linked }, QString::number(kMostLinks)) };
    if (!isInside(document.path, reached.path))
        return { named, refused(Refusal::LeadsOutside, { named, document.path, reached.path }) };
    struct stat info;
    const bool exists = ::stat(document.path.constData(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode))
        return { named, refused(Refusal::NotAFile, { document.path }, kindOf(info.st_mode)) };
    if (exists && ::access(document.path.constData(), R_OK) != 0)
        return { named, refused(Refusal::Unreadable, { document.path }, QString::fromLocal8Bit(std::strerror(errno))) };
    return { named, Found{ document.path, exists } };
}

QList<DocumentFile> documentFiles(const DocumentDrive &drive, const QStringList &commandLines)
{
    const Reached reached = reachedDrive(drive);
    FolderEntries read;
    QList<DocumentFile> files;
    for (const QString &commandLine : commandLines) {
        const Looked looked = checkDocument(commandLine.section(QLatin1Char(' '), 0, 0),
                                            commandLine.section(QLatin1Char(' '), 1), drive, reached, &read);
        if (const auto *refusal = std::get_if<Refusal>(&looked.found))
            files.append({ looked.named, false, worded(*refusal) });
        else
            files.append({ std::get<Found>(looked.found).document, std::get<Found>(looked.found).exists, {} });
    }
    return files;
}
