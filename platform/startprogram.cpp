// Program start on Linux: "PROGRAM ARG" starts PROGRAM from PATH on ARG, a DOS path on drive c:.
#include "hoststart.h"
#include "services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
const QString kDrive = QStringLiteral("c:\\");

// "." and ".." would step out of place, and "/" separates components on this system.
bool isPlainName(const QString &component)
{
    return !component.isEmpty() && component != QLatin1String(".") && component != QLatin1String("..")
        && !component.contains(QLatin1Char('/')) && !component.contains(QChar::Null);
}

// The documents come from a file system that ignores letter case: an existing HANG_ON.TXT
// serves for Hang_on.txt. Where several entries differ only in case, the first by name wins.
QString entryName(const QString &folder, const QString &name)
{
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (entries.contains(name))
        return name;
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return name;
}

void tell(const QString &text)
{
    messageBox(text, kOkOnly, QCoreApplication::applicationName());
}

qint64 startDetached(const QString &program, const Viewer &viewer, const QString &document)
{
    // Detached: no shell, not tracked, no zombie, and it runs on after this program ends.
    QProcess process;
    process.setProgram(viewer.path);
    process.setArguments({ document });
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        tell(QStringLiteral("Cannot start %1 (%2): %3.").arg(program, viewer.path, process.errorString()));
        return 0;
    }
    return pid;
}
}

QString driveFolder()
{
    const QString chosen = qEnvironmentVariable("HINTRO_DRIVE_C");
    if (!chosen.isEmpty())
        return chosen;
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || QDir::isRelativePath(data))     // a relative one is to be ignored
        data = QDir::homePath() + QLatin1String("/.local/share");
    return data + QLatin1String("/hintro/drive_c");
}

QString hostPath(const QString &dosPath)
{
    if (!dosPath.startsWith(kDrive, Qt::CaseInsensitive))
        return {};
    QString path = QDir(driveFolder()).absolutePath();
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
    if (!program.isEmpty() && !program.contains(QLatin1Char('/'))) {
        const QString found = QStandardPaths::findExecutable(program);
        if (!found.isEmpty())
            return { found, false };
    }
    return { QStandardPaths::findExecutable(QStringLiteral("xdg-open")), true };
}

// Window style 1, a normal and activated window, is the viewer's and the window manager's matter.
qint64 startOnHost(const QString &commandLine, int windowStyle)
{
    Q_UNUSED(windowStyle);
    const QString program = commandLine.section(QLatin1Char(' '), 0, 0);
    const QString dosPath = commandLine.section(QLatin1Char(' '), 1);
    const QString document = hostPath(dosPath);
    if (document.isEmpty()) {
        tell(QStringLiteral("Cannot start %1 on \"%2\": only a document on drive c:, inside %3, can be opened.")
                 .arg(program, dosPath, QDir(driveFolder()).absolutePath()));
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
