// Program start on this system, in the pieces tests reach: the drive folder, DOS paths, viewers.
#pragma once

#include <QString>

// The folder that stands for drive c:: HINTRO_DRIVE_C when set, else
// $XDG_DATA_HOME/hintro/drive_c, else ~/.local/share/hintro/drive_c.
QString driveFolder();

// The host path of a DOS path on drive c: such as c:\hintro\Hang_on.txt. Each component takes
// the name of an existing entry, spelled exactly if there is one, else in any letter case; a
// component that does not exist is kept as written. "" for a path that is not on drive c: or
// that would leave the drive folder ("..", ".", "/" or an empty component).
QString hostPath(const QString &dosPath);

// What carries out a program name: the executable of exactly that name on PATH, else xdg-open
// standing in for it. The path is "" when neither is there.
struct Viewer {
    QString path;
    bool standIn = false;
};
Viewer findViewer(const QString &program);
