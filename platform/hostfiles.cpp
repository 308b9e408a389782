// Host files for program start: DOS paths mapped into the drive folder, links followed, viewers found.
#include "internal/hostfiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <filesystem>
#include <dirent.h>
#include <sys/stat.h>

namespace {
const QString kDrive = QStringLiteral("c:\\");

// "." and ".." would step out of place, and "/" separates components on this system.
bool isPlainName(const QString &component)
{
    return !component.isEmpty() && component != QLatin1String(".") && component != QLatin1String("..")
        && !component.contains(QLatin1Char('/')) && !component.contains(QChar::Null);
}

// An entry of that name is there: a file, a folder, or a link, one that leads nowhere included.
bool hasEntry(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// The documents come from a file system that ignores letter case: an existing README.TXT
// serves for readme.txt. A name spelled exactly costs one lookup; only a miss reads the
// folder. Where several entries differ only in case, the first by name wins.
QString entryName(const QString &folder, const QString &name)
{
    if (hasEntry(folder + QLatin1Char('/') + name))
        return name;
    QString found;
    DIR *entries = ::opendir(QFile::encodeName(folder).constData());
    if (!entries)
        return name;
    while (const dirent *entry = ::readdir(entries)) {
        const QString entryName = QFile::decodeName(entry->d_name);
        if (entryName.compare(name, Qt::CaseInsensitive) == 0 && (found.isEmpty() || entryName < found))
            found = entryName;
    }
    ::closedir(entries);
    return found.isEmpty() ? name : found;
}
}

// Component by component, ".." from where the links have led, as the kernel does. A link to
// nothing is followed too, since a viewer that saves would create its target.
QString finalPath(const QString &path)
{
    constexpr int kMostLinks = 40;             // as many as the system itself follows
    QStringList ahead = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString reached;                           // "" stands for "/"; no link in it
    int links = 0;
    while (!ahead.isEmpty()) {
        const QString component = ahead.takeFirst();
        if (component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            reached.truncate(std::max<qsizetype>(reached.lastIndexOf(QLatin1Char('/')), 0));
            continue;
        }
        const QString next = reached + QLatin1Char('/') + component;
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(QFile::encodeName(next).toStdString(), error);
        if (error) {                           // no link: a file, a folder, or nothing yet
            reached = next;
            continue;
        }
        if (++links > kMostLinks)
            return {};
        const QString to = QFile::decodeName(QByteArray::fromStdString(target.native()));
        if (to.startsWith(QLatin1Char('/')))
            reached.clear();
        ahead = to.split(QLatin1Char('/'), Qt::SkipEmptyParts) + ahead;
    }
    return reached.isEmpty() ? QStringLiteral("/") : reached;
}

bool isInside(const QString &path, QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return path.startsWith(folder);
}

QString hostPath(const QString &driveFolder, const QString &dosPath)
{
    if (!dosPath.startsWith(kDrive, Qt::CaseInsensitive))
        return {};
    QString path = driveFolder;
    for (const QString &component : dosPath.mid(kDrive.size()).split(QLatin1Char('\\'))) {
        if (!isPlainName(component))
            return {};
        path += QLatin1Char('/') + entryName(path, component);
    }
    return QDir::cleanPath(path);
}

Viewer findViewer(const QString &program, const QProcessEnvironment &environment)
{
    // A bare name only: with a slash in it, the lookup would reach outside the PATH folders.
    const QStringList path = environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (!program.isEmpty() && !program.contains(QLatin1Char('/'))) {
        const QString found = QStandardPaths::findExecutable(program, path);
        if (!found.isEmpty())
            return { found, false };
    }
    return { QStandardPaths::findExecutable(QStringLiteral("xdg-open"), path), true };
}
