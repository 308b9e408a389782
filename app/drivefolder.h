// The drive folder: the folder of the user's that stands for drive c:, worked out once at start.
#pragma once

#include "documentfiles.h"

#include <QByteArray>
#include <QList>

// From `environment` (NAME=value): HINTRO_DRIVE_C when set (a relative one taken against
// `startFolder`, a leading ~/ the home folder), else $XDG_DATA_HOME/hintro/drive_c, else
// ~/.local/share/hintro/drive_c. The home folder is $HOME where that is absolute, else the
// one the password database gives. `startFolder` is "" where the start folder is gone.
DriveFolder driveFolderFrom(const QList<QByteArray> &environment, const QByteArray &startFolder);

// The folder the program is started in, byte for byte; "" when it no longer exists.
QByteArray startFolder();
