// Program start on this system, in the pieces tests reach: the start state, the drive folder,
// DOS paths, viewers.
#pragma once

#include <QProcessEnvironment>
#include <QString>

// What the program was started with, taken once, before it sets anything for itself: the
// environment, which every started viewer gets as it was, and the drive folder. Until it is
// taken (as in a test that makes no Program), both are read afresh from this process.
void takeStartState();
QProcessEnvironment startEnvironment();

// The folder that stands for drive c:, as an absolute path: HINTRO_DRIVE_C when set (a relative
// one taken against the folder the program started in, a leading ~/ the home folder), else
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
