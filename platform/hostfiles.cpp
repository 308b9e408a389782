// Host files for program start: DOS paths mapped into the drive folder, links followed, viewers found.
#include "internal/hostfiles.h"

#include <QList>
#include <algorithm>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// "." and ".." would step out of place, and "/" separates components on this system.
bool isPlainName(const QByteArray &component)
{
    return !component.isEmpty() && component != "." && component != ".."
        && !component.contains('/') && !component.contains('\0');
}

// An entry of that name is there: a file, a folder, or a link, one that leads nowhere included.
bool hasEntry(const QByteArray &path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0;
}

// The same but for the case of ASCII letters, as on the DOS disks the documents come from.
// Other letters are compared as they are: a KELVIN SIGN is no K there.
bool sameWithoutCase(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Entries of `folder` spelled as `name` but for case, other than `name` itself, in byte order.
QList<QByteArray> otherSpellings(const QByteArray &folder, const QByteArray &name)
{
    QList<QByteArray> found;
    DIR *entries = ::opendir(folder.constData());
    if (!entries)
        return found;
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray entryName(entry->d_name);
        if (entryName != name && sameWithoutCase(entryName, name))
            found.append(entryName);
    }
    ::closedir(entries);
    std::sort(found.begin(), found.end());      // QByteArray compares bytes, unsigned
    return found;
}

struct Found {
    QByteArray path;
    bool whole = false;                   // every component is there
};

// The documents come from a file system that ignores letter case: an existing README.TXT
// serves for readme.txt. A name spelled exactly costs one lookup; only a miss reads the folder.
Found findBelow(const QByteArray &folder, const QList<QByteArray> &components, qsizetype next)
{
    if (next == components.size())
        return { folder, true };
    const QByteArray &name = components[next];
    std::optional<Found> first;
    const auto tryName = [&](const QByteArray &spelling) {
        const Found found = findBelow(folder + '/' + spelling, components, next + 1);
        if (!first || found.whole)
            first = found;
        return found.whole;
    };
    if (hasEntry(folder + '/' + name) && tryName(name))
        return *first;
    for (const QByteArray &spelling : otherSpellings(folder, name))
        if (tryName(spelling))
            return *first;
    if (first)
        return *first;
    return { folder + '/' + components.mid(next).join('/'), false };
}

// Reads the link at `path`; false where it is no link.
bool readLink(const QByteArray &path, QByteArray *target)
{
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink(path.constData(), buffer.data(), buffer.size());
    if (length < 0)
        return false;
    *target = buffer.left(length);
    return true;
}

// Follows at most `mostLinks` links; nullopt where there are more. A listing of every document
// follows some hundred components, so each is read in place, with no copy of its own.
std::optional<QByteArray> follow(const QByteArray &path, int mostLinks, qsizetype linkFree)
{
    QByteArray ahead = path;                  // what is still to be walked
    qsizetype at = linkFree;
    QByteArray reached = path.left(linkFree); // "" stands for "/"; no link in it
    if (reached == "/")
        reached.clear();
    reached.reserve(path.size() + 64);
    char target[4096];
    int links = 0;
    while (at <= ahead.size()) {
        qsizetype end = ahead.indexOf('/', at);
        if (end < 0)
            end = ahead.size();
        const QByteArrayView component(ahead.constData() + at, end - at);
        at = end + 1;
        if (component.isEmpty() || component == ".")
            continue;
        if (component == "..") {
            reached.truncate(std::max<qsizetype>(reached.lastIndexOf('/'), 0));
            continue;
        }
        const qsizetype before = reached.size();
        reached += '/';
        reached += component;
        const ssize_t length = ::readlink(reached.constData(), target, sizeof target);
        if (length < 0)                       // no link: a file, a folder, or nothing yet
            continue;
        if (++links > mostLinks)
            return std::nullopt;
        reached.truncate(target[0] == '/' ? 0 : before);
        ahead = QByteArray(target, length) + '/' + ahead.mid(std::min(at, ahead.size()));
        at = 0;
    }
    return reached.isEmpty() ? QByteArray("/") : reached;
}

bool isExecutableFile(const QByteArray &path)
{
    struct stat info;
    return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.constData(), X_OK) == 0;
}

struct Lookup {
    QByteArray found;
    QByteArray dangling;
};

Lookup lookUp(const QByteArray &program, const QList<QByteArray> &folders)
{
    Lookup lookup;
    for (const QByteArray &folder : folders) {
        if (folder.isEmpty())
            continue;
        const QByteArray candidate = folder + '/' + program;
        if (isExecutableFile(candidate)) {
            lookup.found = candidate;
            return lookup;
        }
        struct stat info;
        if (lookup.dangling.isEmpty() && ::lstat(candidate.constData(), &info) == 0 && S_ISLNK(info.st_mode)
            && ::stat(candidate.constData(), &info) != 0)
            lookup.dangling = candidate;
    }
    return lookup;
}
} // namespace

QByteArray hostPath(const QByteArray &driveFolder, const QString &dosPath)
{
    const QString drive = QStringLiteral("c:\\");
    if (!dosPath.startsWith(drive, Qt::CaseInsensitive))
        return {};
    QList<QByteArray> components;
    for (const QString &component : dosPath.mid(drive.size()).split(QLatin1Char('\\'))) {
        const QByteArray name = component.toUtf8();
        if (!isPlainName(name))
            return {};
        components.append(name);
    }
    return findBelow(driveFolder, components, 0).path;
}

// Component by component, ".." from where the links have led, as the kernel does. A link to
// nothing is followed too, since a viewer that saves would create its target. Beyond the
// system's limit, the links are followed a good way further to tell a loop from a long chain.
Reached finalPath(const QByteArray &path)
{
    return finalPathBelow({}, path);
}

// The folder's own components are not read again: a listing of every document would read
// each of them once for every document.
Reached finalPathBelow(const QByteArray &reachedFolder, const QByteArray &relative)
{
    constexpr int kLongestChainTold = 4096;
    const QByteArray path = reachedFolder.isEmpty() ? relative : reachedFolder + '/' + relative;
    const qsizetype linkFree = reachedFolder.size();
    if (const auto reached = follow(path, kMostLinks, linkFree))
        return { *reached, Reached::None };
    return { {}, follow(path, kLongestChainTold, linkFree) ? Reached::TooManyLinks : Reached::LinkLoop };
}

bool isInside(const QByteArray &path, QByteArray folder)
{
    if (!folder.endsWith('/'))
        folder += '/';
    return path.startsWith(folder);
}

Viewer findViewer(const QString &program, const QList<QByteArray> &environment)
{
    QByteArray path = "/bin:/usr/bin";
    for (const QByteArray &variable : environment)
        if (variable.startsWith("PATH="))
            path = variable.mid(5);
    const QList<QByteArray> folders = path.split(':');
    Viewer viewer;
    // A bare name only: with a slash in it, the lookup would reach outside the PATH folders.
    if (!program.isEmpty() && !program.contains(QLatin1Char('/'))) {
        const Lookup own = lookUp(program.toLocal8Bit(), folders);
        if (!own.found.isEmpty()) {
            viewer.path = own.found;
            return viewer;
        }
        if (!own.dangling.isEmpty()) {
            viewer.dangling = own.dangling;
            readLink(own.dangling, &viewer.danglingTarget);
            return viewer;
        }
    }
    viewer.path = lookUp("xdg-open", folders).found;
    viewer.standIn = true;
    return viewer;
}
