// The document checks: a DOS path mapped into the drive folder, its links followed and kept inside, a readable file.
#include "documentfiles.h"

#include "internal/documentfiles.h"

#include <algorithm>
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

// Where the way to `path` ends, for a stat() of it that the system refused with `error`: the
// folder, the first of its folders from the root, that the user may not search for the next name.
QByteArray folderRefusing(const QByteArray &path, int error)
{
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1)) {
        struct stat info;
        if (::stat(path.left(slash).constData(), &info) != 0 && errno == error) {
            const QByteArray folder = path.left(path.lastIndexOf('/', slash - 1));
            return folder.isEmpty() ? QByteArray("/") : folder;
        }
    }
    return path.left(std::max<qsizetype>(path.lastIndexOf('/'), 1));
}

// Whether a failed stat() says that nothing is there, as opposed to a way the system refused.
bool isAbsence(int error)
{
    return error == ENOENT || error == ENOTDIR;
}
} // namespace

Reached reachedDrive(const DriveFolder &drive)
{
    return drive.path.isEmpty() ? Reached{} : finalPath(drive.path);
}

Looked checkDocument(const NamedDocument &asked, const DriveFolder &drive, const Reached &reached, FolderEntries *read)
{
    if (drive.path.isEmpty())
        return { {}, refusalOf(asked, Refusal::NoDriveFolder, {}, drive.problem) };
    const QByteArray named = hostPath(drive.path, asked.dosPath, read);
    if (named.isEmpty())
        return { {}, refusalOf(asked, Refusal::NotOnDrive, { drive.path }) };
    // A drive folder filled from an archive or a shared disk must not send the viewer elsewhere
    // through a symbolic link; links that stay inside it serve as the file they lead to. This is
    // checked as the document is opened: a link changed after that is the viewer's matter.
    // Below the drive folder, only the document's own part of the path is followed again.
    const Reached document = reached.problem ? finalPath(named)
                                             : finalPathBelow(reached, named.mid(drive.path.size() + 1));
    const QByteArray linked = document.problem ? named : drive.path;
    if (document.problem == Reached::LinkLoop || reached.problem == Reached::LinkLoop)
        return { named, refusalOf(asked, Refusal::LinkLoop, { linked }) };
    if (document.problem || reached.problem)
        return { named, refusalOf(asked, Refusal::TooManyLinks, { linked }, QString::number(kMostLinks)) };
    if (!isInside(document.path, reached.path))
        return { named, refusalOf(asked, Refusal::LeadsOutside, { named, document.path, reached.path }) };
    struct stat info;
    const bool exists = ::stat(document.path.constData(), &info) == 0;
    // A folder on the way that the user may not enter hides what is in it: the document may
    // well be there, and no viewer of the user's could read it either.
    if (!exists && (errno == EACCES || errno == EPERM)) {
        const int error = errno;
        return { named, refusalOf(asked, Refusal::FolderRefused, { folderRefusing(document.path, error) },
                                  QString::fromLocal8Bit(std::strerror(error))) };
    }
    if (!exists && !isAbsence(errno))             // too long a name, a disk that fails
        return { named, refusalOf(asked, Refusal::Unreadable, { document.path }, QString::fromLocal8Bit(std::strerror(errno))) };
    if (exists && !S_ISREG(info.st_mode))
        return { named, refusalOf(asked, Refusal::NotAFile, { document.path }, kindOf(info.st_mode)) };
    if (exists && ::access(document.path.constData(), R_OK) != 0)
        return { named, refusalOf(asked, Refusal::Unreadable, { document.path }, QString::fromLocal8Bit(std::strerror(errno))) };
    return { named, OnDisk{ document.path, exists } };
}

QList<DocumentFile> documentFiles(const DriveFolder &drive, const QList<NamedDocument> &documents)
{
    const Reached reached = reachedDrive(drive);
    FolderEntries read;
    QList<DocumentFile> files;
    for (const NamedDocument &document : documents) {
        const Looked looked = checkDocument(document, drive, reached, &read);
        if (const auto *refusal = std::get_if<Refusal>(&looked.found)) {
            files.append({ looked.named, DocumentFile::Refused, worded(*refusal) });
        } else {
            const OnDisk &onDisk = std::get<OnDisk>(looked.found);
            files.append({ onDisk.document, onDisk.exists ? DocumentFile::Present : DocumentFile::Missing, {} });
        }
    }
    return files;
}

DocumentFile documentFile(const DriveFolder &drive, const NamedDocument &document)
{
    return documentFiles(drive, { document }).first();
}
