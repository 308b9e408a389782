// The drive folder from the environment the program was started with, kept byte for byte.
#include "drivefolder.h"

#include "identity.h"
#include "outsidetext.h"
#include "process.h"

#include <QList>
#include <climits>
#include <pwd.h>
#include <unistd.h>

namespace {
bool isAbsolute(const QByteArray &path)
{
    return path.startsWith('/');
}

// "/a/./b//c/../d/" as "/a/b/c/../d": the same folder, written once. ".." stays: after a
// symbolic link it leads up from where the link led, as the kernel takes it, which no reading
// of the text can tell. `path` is absolute.
QByteArray cleanPath(const QByteArray &path)
{
    QList<QByteArray> kept;
    for (const QByteArray &part : path.split('/'))
        if (!part.isEmpty() && part != ".")
            kept.append(part);
    return '/' + kept.join('/');
}

// $HOME where it is an absolute path; a relative one names no folder, so the password
// database's entry serves instead.
QByteArray homeFolder(const QList<QByteArray> &environment)
{
    const QByteArray home = process::variable(environment, "HOME").value_or(QByteArray());
    if (isAbsolute(home))
        return home;
    if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return QByteArray(entry->pw_dir);
    return {};
}
} // namespace

DriveFolder driveFolderFrom(const QList<QByteArray> &environment, const QByteArray &startFolder)
{
    const char *variable = identity::kDriveFolderVariable;
    QByteArray chosen = process::variable(environment, variable).value_or(QByteArray());
    if (!chosen.isEmpty()) {
        // A desktop entry's Exec=env HINTRO_DRIVE_C=~/dos/c leaves the tilde to the program.
        if (chosen == "~" || chosen.startsWith("~/")) {
            const QByteArray home = homeFolder(environment);
            if (home.isEmpty())
                return { {}, QStringLiteral("the drive folder %1=%2 starts with ~, and there is no home folder.")
                                 .arg(QLatin1String(variable), outsideText(chosen)) };
            chosen = home + chosen.mid(1);
        }
        if (!isAbsolute(chosen)) {
            if (!isAbsolute(startFolder))
                return { {}, QStringLiteral("the drive folder %1=%2 is relative, and the folder hintro "
                                            "was started in no longer exists.")
                                 .arg(QLatin1String(variable), outsideText(chosen)) };
            chosen = startFolder + '/' + chosen;
        }
        return { cleanPath(chosen), {} };
    }
    QByteArray data = process::variable(environment, "XDG_DATA_HOME").value_or(QByteArray());
    if (!isAbsolute(data)) {                  // a relative one is to be ignored
        const QByteArray home = homeFolder(environment);
        if (home.isEmpty())
            return { {}, QStringLiteral("there is no home folder for the drive folder, and neither "
                                        "%1 nor XDG_DATA_HOME names one.").arg(QLatin1String(variable)) };
        data = home + "/.local/share";
    }
    return { cleanPath(data + '/' + identity::kDriveFolderInData), {} };
}

QByteArray startFolder()
{
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer) || buffer[0] != '/')
        return {};                          // gone, or reached from outside this process's root
    return QByteArray(buffer);
}
