// A document's presence: the DOS path mapped into the drive folder, its links followed, kept inside.
#include "documents.h"

#include "internal/hostfiles.h"

#include <sys/stat.h>
#include <unistd.h>

bool documentPresent(const QByteArray &driveFolder, const QString &commandLine)
{
    if (driveFolder.isEmpty())
        return false;
    const QByteArray named = hostPath(driveFolder, commandLine.section(QLatin1Char(' '), 1));
    if (named.isEmpty())
        return false;
    const Reached drive = finalPath(driveFolder);
    const Reached document = finalPath(named);
    if (drive.problem != Reached::None || document.problem != Reached::None || !isInside(document.path, drive.path))
        return false;
    struct stat info;
    return ::stat(document.path.constData(), &info) == 0 && S_ISREG(info.st_mode)
        && ::access(document.path.constData(), R_OK) == 0;
}
