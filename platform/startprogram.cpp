// Program start on Linux: "PROGRAM ARG" starts PROGRAM from PATH on ARG, a DOS path on drive c:.
#include "startprogram.h"

#include "internal/documentfiles.h"
#include "internal/spawn.h"
#include "internal/startprogram.h"

namespace {
HostSystem g_host = { { {}, QStringLiteral("no drive folder has been given.") }, {}, nullptr };

// `environment` with each NAME=value of `extra` in place of any NAME it had.
QList<QByteArray> withVariables(QList<QByteArray> environment, const QList<QByteArray> &extra)
{
    for (const QByteArray &variable : extra) {
        const QByteArray name = variable.left(variable.indexOf('=') + 1);
        environment.removeIf([&](const QByteArray &had) { return had.startsWith(name); });
        environment.append(variable);
    }
    return environment;
}

// "PROGRAM ARG" as its two halves: the program's name up to the first space, the document after it.
NamedDocument namedIn(const QString &commandLine)
{
    return { commandLine.section(QLatin1Char(' '), 0, 0), commandLine.section(QLatin1Char(' '), 1) };
}
} // namespace

std::variant<ToStart, Refusal> checkStart(const QString &commandLine)
{
    const NamedDocument asked = namedIn(commandLine);
    const Looked looked = checkDocument(asked, g_host.drive, reachedDrive(g_host.drive));
    if (const auto *refusal = std::get_if<Refusal>(&looked.found))
        return *refusal;
    const OnDisk &found = std::get<OnDisk>(looked.found);
    const Viewer viewer = findViewer(asked.program, g_host.environment);
    if (viewer.danglingLinks == Reached::LinkLoop)
        return refusalOf(asked, Refusal::ViewerLinkLoop, { viewer.dangling });
    if (viewer.danglingLinks == Reached::TooManyLinks)
        return refusalOf(asked, Refusal::ViewerTooManyLinks, { viewer.dangling }, QString::number(kMostLinks));
    if (!viewer.dangling.isEmpty())
        return refusalOf(asked, Refusal::ViewerLinkToNothing, { viewer.dangling, viewer.danglingTarget });
    if (viewer.path.isEmpty())
        return refusalOf(asked, Refusal::NoViewer);
    // xdg-open cannot tell the user about a missing document; a real viewer deals with it itself.
    if (viewer.standIn && !found.exists)
        return refusalOf(asked, Refusal::MissingDocument, { found.document });
    return ToStart{ asked.program, found.document, viewer };
}

Started tryStart(const QString &commandLine, const QList<QByteArray> &activation)
{
    const auto checked = checkStart(commandLine);
    if (const auto *refusal = std::get_if<Refusal>(&checked))
        return { 0, worded(*refusal) };
    const ToStart &start = std::get<ToStart>(checked);
    // Detached: no shell, not tracked, no zombie, and it runs on after this program ends. It
    // gets the environment the user started this program with, not what the program set for
    // itself, and the document path byte for byte.
    const Spawned spawned = spawnDetached(start.viewer.path, { start.document },
                                          withVariables(g_host.environment, activation), g_host.childSetUp);
    if (!spawned.pid)
        return { 0, worded(refusalOf({ start.program, {} }, Refusal::ViewerFailed, { start.viewer.path }, spawned.error)) };
    return { spawned.pid, {} };
}

void setHostSystem(const HostSystem &host)
{
    g_host = host;
}
