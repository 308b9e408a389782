// The drive folder: the folder of the user's that stands for drive c:, worked out once at start.
#pragma once

#include <QProcessEnvironment>
#include <QString>

struct DriveFolder {
    QString path;                         // absolute; "" when none could be formed
    QString problem;                      // then why, in words for the user
};

// HINTRO_DRIVE_C when set (a relative one taken against `startFolder`, a leading ~/ the home
// folder), else $XDG_DATA_HOME/hintro/drive_c, else ~/.local/share/hintro/drive_c.
DriveFolder driveFolderFor(const QProcessEnvironment &environment, const QString &startFolder);
