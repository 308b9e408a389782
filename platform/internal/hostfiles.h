// Files on the host for program start: DOS paths in the drive folder, symbolic links, viewers on PATH.
#pragma once

#include <QProcessEnvironment>
#include <QString>

// The host path of a DOS path on drive c: such as c:\games\readme.txt, in `driveFolder`.
// Each component takes the name of an existing entry, spelled exactly if there is one, else
// in any letter case; a component that does not exist is kept as written. "" for a path that
// is not on drive c: or that would leave the drive folder ("..", ".", "/" or an empty component).
QString hostPath(const QString &driveFolder, const QString &dosPath);

// The path the system reaches when it opens `path`, every symbolic link followed, as the kernel
// does. A link to nothing is followed too. "" for a loop of links.
QString finalPath(const QString &path);

// True when `path` lies inside `folder` (both without links).
bool isInside(const QString &path, QString folder);

// What carries out a program name: the executable of exactly that name on the PATH of
// `environment`, else xdg-open standing in for it. The path is "" when neither is there.
struct Viewer {
    QString path;
    bool standIn = false;
};
Viewer findViewer(const QString &program, const QProcessEnvironment &environment);
