// The drive folder from the environment the program was started with.
#include "drivefolder.h"

#include "identity.h"

#include <QDir>

DriveFolder driveFolderFor(const QProcessEnvironment &environment, const QString &startFolder)
{
    QString home = environment.value(QStringLiteral("HOME"));
    if (home.isEmpty())
        home = QDir::homePath();
    QString chosen = environment.value(QLatin1String(identity::kDriveFolderVariable));
    if (!chosen.isEmpty()) {
        // A desktop entry's Exec=env HINTRO_DRIVE_C=~/dos/c leaves the tilde to the program.
        if (chosen == QLatin1String("~") || chosen.startsWith(QLatin1String("~/")))
            chosen = home + chosen.mid(1);
        return { QDir::cleanPath(QDir(startFolder).absoluteFilePath(chosen)), {} };
    }
    QString data = environment.value(QStringLiteral("XDG_DATA_HOME"));
    if (data.isEmpty() || QDir::isRelativePath(data))     // a relative one is to be ignored
        data = home + QLatin1String("/.local/share");
    return { QDir::cleanPath(data + QLatin1Char('/') + QLatin1String(identity::kDriveFolderInData)), {} };
}
