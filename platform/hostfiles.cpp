// Host files for program start: DOS paths mapped into the drive folder, links followed, viewers found.
#include "internal/hostfiles.h"

#include "environment.h"

#include <QList>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
QList<QByteArray> otherSpellings(const QByteArray &folder, const QByteArray &name, FolderEntries *read)
{
    FolderEntries once;
    QList<QByteArray> found;
    for (const QByteArray &entryName : (read ? read : &once)->of(folder))
        if (entryName != name && sameWithoutCase(entryName, name))
            found.append(entryName);
    return found;
}

// A path found below a folder, spelled as the folder has it as far as it goes.
struct Spelled {
    QByteArray path;
    bool whole = false;                   // every component is there
};

// The documents come from a file system that ignores letter case: an existing README.TXT
// serves for readme.txt. A name spelled exactly costs one lookup; only a miss reads the folder.
Spelled findBelow(const QByteArray &folder, const QList<QByteArray> &components, qsizetype next, FolderEntries *read)
{
    if (next == components.size())
        return { folder, true };
    const QByteArray &name = components[next];
    std::optional<Spelled> first;
    const auto tryName = [&](const QByteArray &spelling) {
        const Spelled found = findBelow(folder + '/' + spelling, components, next + 1, read);
        if (!first || found.whole)
            first = found;
        return found.whole;
    };
    // With the folders kept, the listing tells what is there; each folder is read once.
    const bool there = read ? read->has(folder, name) : hasEntry(folder + '/' + name);
    if (there && tryName(name))
        return *first;
    for (const QByteArray &spelling : otherSpellings(folder, name, read))
        if (tryName(spelling))
            return *first;
    if (first)
        return *first;
    return { folder + '/' + components.mid(next).join('/'), false };
}

// Reads the link at `path`; false where it is no link.
bool readLink(const QByteArray &path, QByteArray *target)
{
    char buffer[4096];                        // on the stack: most components are no link
    const ssize_t length = ::readlink(path.constData(), buffer, sizeof buffer);
    if (length < 0)
        return false;
    *target = QByteArray(buffer, length);
    return true;
}

// A link being walked: where it is, and its target with how far the walk has come in it. The
// path asked for is the first, with no link of its own.
struct Walking {
    QByteArray link;
    QByteArray target;
    qsizetype at = 0;
};

// One resolution as the kernel walks it: component by component, ".." from where the links have
// led, at most kMostLinks links in all. What is still ahead is the stack of targets being
// walked, so memory stays within the path and the targets of as many links.
// `from` is where the walk starts, with the links it went through on the way there.
Reached follow(const QByteArray &path, const Reached &from = {})
{
    std::vector<Walking> walking{ { {}, path } };
    QByteArray reached = from.path == "/" ? QByteArray() : from.path;   // "" stands for "/"; no link in it
    int links = from.links;
    for (;;) {
        // A target walked to its end is done only once its last component is: a link there
        // is still part of it. One that ends in "/" has an empty last component, which asks
        // for a folder as "." does.
        while (!walking.empty() && walking.back().at > walking.back().target.size())
            walking.pop_back();
        if (walking.empty())
            return { reached.isEmpty() ? QByteArray("/") : reached, Reached::None, links };
        Walking &top = walking.back();
        qsizetype end = top.target.indexOf('/', top.at);
        if (end < 0)
            end = top.target.size();
        const QByteArray component = top.target.mid(top.at, end - top.at);
        top.at = end + 1;
        if (component.isEmpty() || component == "." || component == "..") {
            // The kernel goes on only from a folder: after a file, or nothing, "/", "." and
            // ".." reach nothing, and the walk keeps them as written, so that the path it
            // names reaches nothing either.
            struct stat info;
            if (!reached.isEmpty() && (::stat(reached.constData(), &info) != 0 || !S_ISDIR(info.st_mode)))
                reached += component == ".." ? "/.." : "/.";
            else if (component == "..")
                reached.truncate(std::max<qsizetype>(reached.lastIndexOf('/'), 0));
            continue;
        }
        const QByteArray next = reached + '/' + component;
        QByteArray target;
        if (!readLink(next, &target)) {       // no link: a file, a folder, or nothing yet
            reached = next;
            continue;
        }
        // Met again while its own target is still being walked, a link would be met so again
        // and again: no bound, however large, would end the walk.
        if (std::any_of(walking.begin(), walking.end(), [&](const Walking &w) { return w.link == next; }))
            return { {}, Reached::LinkLoop };
        if (++links > kMostLinks)
            return { {}, Reached::TooManyLinks };
        if (target.startsWith('/'))
            reached.clear();
        walking.push_back({ next, target });
    }
}

bool isExecutableFile(const QByteArray &path)
{
    struct stat info;
    return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.constData(), X_OK) == 0;
}

struct Lookup {
    QByteArray found;
    QByteArray dangling;
    int danglingError = 0;                // why the system reaches nothing through it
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
            && ::stat(candidate.constData(), &info) != 0) {
            lookup.dangling = candidate;
            lookup.danglingError = errno;
        }
    }
    return lookup;
}
} // namespace

const QList<QByteArray> &FolderEntries::of(const QByteArray &folder)
{
    const auto known = m_entries.find(folder);
    if (known != m_entries.end())
        return known->second;
    QList<QByteArray> &entries = m_entries[folder];
    if (DIR *listing = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(listing))
            entries.append(QByteArray(entry->d_name));
        ::closedir(listing);
    }
    std::sort(entries.begin(), entries.end());  // QByteArray compares bytes, unsigned
    return entries;
}

// A folder that may be passed through but not read (mode 711) still has its entries.
bool FolderEntries::has(const QByteArray &folder, const QByteArray &name)
{
    const QList<QByteArray> &entries = of(folder);
    if (entries.isEmpty())                    // a folder read lists "." and ".." at least
        return hasEntry(folder + '/' + name);
    return std::binary_search(entries.begin(), entries.end(), name);
}

QByteArray hostPath(const QByteArray &driveFolder, const QString &dosPath, FolderEntries *read)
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
    return findBelow(driveFolder, components, 0, read).path;
}

// A relative path is taken from the folder this process runs in, as the kernel takes it.
Reached finalPath(const QByteArray &path)
{
    if (path.startsWith('/'))
        return follow(path);
    char folder[PATH_MAX];
    if (!::getcwd(folder, sizeof folder) || folder[0] != '/')
        return { path, Reached::None };       // the folder is gone: nothing is followed from it
    return follow(QByteArray(folder) + '/' + path);
}

// The walk of `folder`'s own components is the same for every path below it, so it is not
// made again: the walk goes on from where it ended, with the links it went through counted.
Reached finalPathBelow(const Reached &folder, const QByteArray &relative)
{
    return follow(relative, folder);
}

bool isInside(const QByteArray &path, QByteArray folder)
{
    if (!folder.endsWith('/'))
        folder += '/';
    return path.startsWith(folder);
}

Viewer findViewer(const QString &program, const QList<QByteArray> &environment)
{
    const QList<QByteArray> folders = variableIn(environment, "PATH").value_or("/bin:/usr/bin").split(':');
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
            if (own.danglingError == ELOOP)
                viewer.danglingLinks = finalPath(own.dangling).problem;
            return viewer;
        }
    }
    viewer.path = lookUp("xdg-open", folders).found;
    viewer.standIn = true;
    return viewer;
}
