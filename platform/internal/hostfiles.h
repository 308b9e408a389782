// Files on the host for program start: DOS paths in the drive folder, symbolic links, viewers on PATH.
// Host paths are bytes, as the system keeps them: a name need not be valid UTF-8.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <map>

// Folders read once for lookups made at one time, such as a listing of every document.
class FolderEntries
{
public:
    const QList<QByteArray> &of(const QByteArray &folder);   // its entries in byte order; none where it cannot be read
    bool has(const QByteArray &folder, const QByteArray &name);
private:
    std::map<QByteArray, QList<QByteArray>> m_entries;
};

// The host path of a DOS path on drive c: such as c:\games\readme.txt, in `driveFolder`.
// A component spelled exactly is taken where it is there; otherwise, or where the rest of the
// path is not found below it, an entry spelled the same but for the case of ASCII letters, the
// first in byte order in which the rest of the path is found. Where the path is found nowhere,
// the first of those spellings is taken and the rest kept as written. "" for a path that is
// not on drive c: or that would leave the drive folder ("..", ".", "/" or an empty component).
// `read`, where given, keeps the folders read for the next lookups.
QByteArray hostPath(const QByteArray &driveFolder, const QString &dosPath, FolderEntries *read = nullptr);

// The path the system reaches when it opens `path`, every symbolic link followed, as the kernel
// does: at most kMostLinks links in the whole walk. A link to nothing is followed too. A link
// met again while its own target is still being walked goes round in a loop, which no number
// of links would end; any other walk through more links than that has too many. A relative
// `path` is taken from the folder this process runs in.
struct Reached {
    enum Problem { None, LinkLoop, TooManyLinks };
    QByteArray path;                      // "" unless problem is None
    Problem problem = None;
    int links = 0;                        // how many the walk went through
};
Reached finalPath(const QByteArray &path);
// The same for `relative`, below a folder that finalPath() reached without a problem: as the
// walk of folder/relative, which goes through the folder's links first.
Reached finalPathBelow(const Reached &folder, const QByteArray &relative);
constexpr int kMostLinks = 40;            // as many as the system itself follows

// True when `path` lies inside `folder` (both without links).
bool isInside(const QByteArray &path, QByteArray folder);

// What carries out a program name: the executable of exactly that name in the first folder of
// $PATH of `environment` (NAME=value; the first PATH where it is given twice, as variableIn()
// reads it) that has one, else xdg-open standing in for it. Empty entries of PATH are skipped,
// relative ones are taken against the folder the program runs in, and an unset PATH is
// /bin:/usr/bin. A symbolic link of that name that leads to nothing is noted, and then
// nothing stands in: one that leads to no file, or one whose links go round in a loop or are
// too many.
struct Viewer {
    QByteArray path;                      // "" when there is none
    bool standIn = false;
    QByteArray dangling;                  // a link of the program's name on PATH to nothing
    QByteArray danglingTarget;            // where it leads
    Reached::Problem danglingLinks = Reached::None;   // or why its links lead nowhere
};
Viewer findViewer(const QString &program, const QList<QByteArray> &environment);
