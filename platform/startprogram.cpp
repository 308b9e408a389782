// Program start on Linux: "PROGRAM ARG" starts PROGRAM from PATH on ARG, a DOS path on drive c:.
#include "hoststart.h"
#include "services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <dirent.h>
#include <sys/stat.h>

namespace {
const QString kDrive = QStringLiteral("c:\\");

struct StartState {
    bool taken = false;
    QProcessEnvironment environment;
    QString driveFolder;
};
StartState g_start;

QString driveFolderFor(const QProcessEnvironment &environment, const QString &startFolder)
{
    QString home = environment.value(QStringLiteral("HOME"));
    if (home.isEmpty())
        home = QDir::homePath();
    QString chosen = environment.value(QStringLiteral("HINTRO_DRIVE_C"));
    if (!chosen.isEmpty()) {
        // A desktop entry's Exec=env HINTRO_DRIVE_C=~/dos/c leaves the tilde to the program.
        if (chosen == QLatin1String("~") || chosen.startsWith(QLatin1String("~/")))
            chosen = home + chosen.mid(1);
        return QDir::cleanPath(QDir(startFolder).absoluteFilePath(chosen));
    }
    QString data = environment.value(QStringLiteral("XDG_DATA_HOME"));
    if (data.isEmpty() || QDir::isRelativePath(data))     // a relative one is to be ignored
        data = home + QLatin1String("/.local/share");
    return QDir::cleanPath(data + QLatin1String("/hintro/drive_c"));
}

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

// The documents come from a file system that ignores letter case: an existing HANG_ON.TXT
// serves for Hang_on.txt. A name spelled exactly costs one lookup; only a miss reads the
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

// The path the system reaches when it opens `path`, every symbolic link followed, as the
// kernel does: component by component, ".." from where the links have led. A link to nothing
// is followed too, since a viewer that saves would create its target. "" for a loop of links.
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

void tell(const QString &text)
{
    messageBox(text, kOkOnly, QCoreApplication::applicationName());
}

qint64 startDetached(const QString &program, const Viewer &viewer, const QString &document)
{
    // Detached: no shell, not tracked, no zombie, and it runs on after this program ends. It
    // gets the environment the user started this program with, not what the program set for
    // itself.
    QProcess process;
    process.setProgram(viewer.path);
    process.setArguments({ document });
    process.setProcessEnvironment(startEnvironment());
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        tell(QStringLiteral("Cannot start %1 (%2): %3.").arg(program, viewer.path, process.errorString()));
        return 0;
    }
    return pid;
}
}

void takeStartState()
{
    g_start.environment = QProcessEnvironment::systemEnvironment();
    g_start.driveFolder = driveFolderFor(g_start.environment, QDir::currentPath());
    g_start.taken = true;
}

QProcessEnvironment startEnvironment()
{
    return g_start.taken ? g_start.environment : QProcessEnvironment::systemEnvironment();
}

QString driveFolder()
{
    if (g_start.taken)
        return g_start.driveFolder;
    return driveFolderFor(QProcessEnvironment::systemEnvironment(), QDir::currentPath());
}

QString hostPath(const QString &dosPath)
{
    if (!dosPath.startsWith(kDrive, Qt::CaseInsensitive))
        return {};
    QString path = driveFolder();
    for (const QString &component : dosPath.mid(kDrive.size()).split(QLatin1Char('\\'))) {
        if (!isPlainName(component))
            return {};
        path += QLatin1Char('/') + entryName(path, component);
    }
    return QDir::cleanPath(path);
}

Viewer findViewer(const QString &program)
{
    // A bare name only: with a slash in it, the lookup would reach outside the PATH folders.
    const QStringList path = startEnvironment().value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (!program.isEmpty() && !program.contains(QLatin1Char('/'))) {
        const QString found = QStandardPaths::findExecutable(program, path);
        if (!found.isEmpty())
            return { found, false };
    }
    return { QStandardPaths::findExecutable(QStringLiteral("xdg-open"), path), true };
}

// Window style 1, a normal and activated window, is the viewer's and the window manager's matter.
qint64 startOnHost(const QString &commandLine, int windowStyle)
{
    Q_UNUSED(windowStyle);
    const QString program = commandLine.section(QLatin1Char(' '), 0, 0);
    const QString dosPath = commandLine.section(QLatin1Char(' '), 1);
    const QString named = hostPath(dosPath);
    if (named.isEmpty()) {
        tell(QStringLiteral("Cannot start %1 on \"%2\": only a document on drive c:, inside %3, can be opened.")
                 .arg(program, dosPath, driveFolder()));
        return 0;
    }
    // A drive folder filled from an archive or a shared disk must not send the viewer elsewhere
    // through a symbolic link; links that stay inside it serve as the file they lead to.
    const QString drive = finalPath(driveFolder());
    const QString document = finalPath(named);
    if (document.isEmpty()) {
        tell(QStringLiteral("Cannot open the document %1: the symbolic links of %2 go round in a loop.")
                 .arg(dosPath, named));
        return 0;
    }
    if (!isInside(document, drive)) {
        tell(QStringLiteral("Cannot open the document %1: %2 leads to %3, outside the drive folder %4.")
                 .arg(dosPath, named, document, drive));
        return 0;
    }
    const Viewer viewer = findViewer(program);
    if (viewer.path.isEmpty()) {
        tell(QStringLiteral("Cannot start %1: there is no program of that name on PATH, "
                            "and no xdg-open to stand in for it.").arg(program));
        return 0;
    }
    // xdg-open cannot tell the user about a missing document; a real viewer deals with it itself.
    if (viewer.standIn && !QFileInfo::exists(document)) {
        tell(QStringLiteral("Cannot find the document %1 (looked for %2).").arg(dosPath, document));
        return 0;
    }
    return startDetached(program, viewer, document);
}
