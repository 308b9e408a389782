// Fuzz target: DOS paths in the drive folder and the walk through links, over a random tree
// made in a temporary folder. Each answer is checked against the kernel's own: a path the
// kernel reaches the same way, or a refusal it agrees with.
#include "internal/hostfiles.h"
#include "oracle.h"

#include <QDir>
#include <QList>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Few names, so that spellings that differ only in case meet and links find each other.
const QList<QByteArray> kNames{ "a", "A", "b", "B", "ab", "aB", "x.txt", "X.TXT", "\xc3\xa9", "\xc3\x89" };

QByteArray name(Input &input)
{
    return kNames[qsizetype(input.below(uint32_t(kNames.size())))];
}

// A link's target: a few components, names or steps, maybe from the tree's root or from "/".
QByteArray target(Input &input, const QByteArray &root)
{
    QList<QByteArray> components;
    const uint32_t count = 1 + input.below(4);
    for (uint32_t i = 0; i < count; ++i)
        components << input.pick<QByteArray>({ name(input), name(input), "..", ".", "" });
    const QByteArray relative = components.join('/');
    switch (input.below(6)) {
    case 0: return root + '/' + relative;
    case 1: return '/' + relative;
    default: return relative;
    }
}

int removeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return ::remove(path);
}

// The tree below `root`: folders, files and links, each in a folder made before it.
void makeTree(Input &input, const QByteArray &root, QList<QByteArray> &folders)
{
    folders << root;
    const uint32_t count = input.below(24);
    for (uint32_t i = 0; i < count; ++i) {
        const QByteArray at = folders[qsizetype(input.below(uint32_t(folders.size())))] + '/' + name(input);
        switch (input.below(3)) {
        case 0:
            if (::mkdir(at.constData(), 0700) == 0)
                folders << at;
            break;
        case 1:
            if (const int fd = ::open(at.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600); fd >= 0)
                ::close(fd);
            break;
        default:
            (void)::symlink(target(input, root).constData(), at.constData());
            break;
        }
    }
}

// Where the kernel reaches `path`, every link followed; or its errno.
QByteArray kernelPath(const QByteArray &path, int *error)
{
    *error = 0;
    const int fd = ::open(path.constData(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return {};
    }
    char reached[PATH_MAX];
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(proc.constData(), reached, sizeof reached);
    ::close(fd);
    return length > 0 ? QByteArray(reached, length) : QByteArray();
}

QString shown(const QByteArray &path)
{
    return QString::fromUtf8(path.toPercentEncoding("/"));
}

void checkWalk(const QByteArray &path)
{
    const Reached reached = finalPath(path);
    int error;
    const QByteArray kernel = kernelPath(path, &error);
    const QString told = shown(path) + QStringLiteral(" -> ") + shown(reached.path) + QStringLiteral(" problem ")
                       + QString::number(reached.problem) + QStringLiteral(", kernel ") + shown(kernel)
                       + QStringLiteral(" errno ") + QString::number(error);
    if (error == 0) {
        FUZZ_CHECK(reached.problem == Reached::None && reached.path == kernel, told);
    } else if (error == ELOOP) {
        FUZZ_CHECK(reached.problem != Reached::None, told);
    } else if (error == ENOENT || error == ENOTDIR) {
        // Nothing there: the walk names a path, the one a link to nothing leads to, where the
        // kernel finds nothing either.
        struct stat info;
        FUZZ_CHECK(reached.problem == Reached::None && ::lstat(reached.path.constData(), &info) != 0, told);
    }
    if (reached.problem == Reached::None)
        FUZZ_CHECK(reached.links <= kMostLinks, told);
}

// The walk below a folder goes on from the folder's own walk: the same as the whole path's.
void checkWalkBelow(const QByteArray &folder, const QByteArray &relative)
{
    const Reached from = finalPath(folder);
    if (from.problem != Reached::None)
        return;
    const Reached below = finalPathBelow(from, relative);
    const Reached whole = finalPath(folder + '/' + relative);
    FUZZ_CHECK(below.problem == whole.problem && below.path == whole.path,
               shown(folder) + QStringLiteral(" + ") + shown(relative) + QStringLiteral(": ") + shown(below.path)
                   + QStringLiteral(" against ") + shown(whole.path));
}

bool sameButCase(const QByteArray &a, const QByteArray &b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool exists(const QByteArray &path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0;
}

// Whether some spelling of `components` but for case is there below `folder`, by listing.
bool anySpellingThere(const QByteArray &folder, const QList<QByteArray> &components, qsizetype next)
{
    if (next == components.size())
        return true;
    const QDir listing(QString::fromLocal8Bit(folder));
    for (const QString &entry : listing.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray entryName = QFile::encodeName(entry);
        if (sameButCase(entryName, components[next]) && exists(folder + '/' + entryName)
            && anySpellingThere(folder + '/' + entryName, components, next + 1))
            return true;
    }
    return false;
}

void checkDosPath(Input &input, const QByteArray &drive)
{
    QStringList dos;
    const uint32_t count = 1 + input.below(5);
    for (uint32_t i = 0; i < count; ++i) {
        QByteArray component = input.below(8) ? name(input) : input.pick<QByteArray>({ "..", ".", "", "a/b", input.run(6) });
        // Letter case as a DOS user types it: any.
        for (char &c : component)
            if (std::isalpha(uchar(c)) && uchar(c) < 0x80 && input.below(2))
                c = char(std::isupper(uchar(c)) ? std::tolower(uchar(c)) : std::toupper(uchar(c)));
        dos << QString::fromUtf8(component);
    }
    const QString dosPath = input.pick<QString>({ QStringLiteral("c:\\"), QStringLiteral("C:\\") }) + dos.join(u'\\');
    // Its components as DOS has them: between backslashes.
    QList<QByteArray> components;
    bool plain = true;
    for (const QString &text : dosPath.mid(3).split(u'\\')) {
        const QByteArray stored = text.toUtf8();
        plain = plain && !stored.isEmpty() && stored != "." && stored != ".." && !stored.contains('/') && !stored.contains('\0');
        components << stored;
    }
    const QByteArray host = hostPath(drive, dosPath);
    const QString told = dosPath + QStringLiteral(" -> ") + shown(host);
    if (!plain) {
        FUZZ_CHECK(host.isEmpty(), told);
        return;
    }
    FUZZ_CHECK(host.startsWith(drive + '/'), told);
    const QList<QByteArray> spelled = host.mid(drive.size() + 1).split('/');
    FUZZ_CHECK(spelled.size() == components.size(), told);
    for (qsizetype i = 0; i < spelled.size(); ++i)
        FUZZ_CHECK(sameButCase(spelled[i], components[i]), told);
    const QByteArray exact = drive + '/' + components.join('/');
    if (exists(exact))
        FUZZ_CHECK(host == exact, told);
    else
        FUZZ_CHECK(exists(host) == anySpellingThere(drive, components, 0), told);
    // The same with the folders read once.
    FolderEntries read;
    FUZZ_CHECK(hostPath(drive, dosPath, &read) == host, told);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QByteArray base = [] {
        const QByteArray tmp = qEnvironmentVariableIsEmpty("TMPDIR") ? QByteArray("/tmp") : qgetenv("TMPDIR");
        QByteArray made = tmp + "/hintro-fuzz-XXXXXX";
        if (!::mkdtemp(made.data()))
            finding("no temporary folder");
        std::atexit([] { ::nftw(base.constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS); });
        return made;
    }();
    Input input(data, size);
    const QByteArray root = base + "/t";
    ::nftw(root.constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    if (::mkdir(root.constData(), 0700) != 0)
        finding("cannot make the tree");
    QList<QByteArray> folders;
    makeTree(input, root, folders);

    const uint32_t queries = 1 + input.below(4);
    for (uint32_t i = 0; i < queries; ++i) {
        const QByteArray folder = folders[qsizetype(input.below(uint32_t(folders.size())))];
        const QByteArray relative = target(input, root);
        switch (input.below(3)) {
        case 0: checkWalk(relative.startsWith('/') ? relative : folder + '/' + relative); break;
        case 1: checkWalkBelow(folder, relative.startsWith('/') ? relative.mid(1) : relative); break;
        default: checkDosPath(input, root); break;
        }
    }
    return 0;
}
