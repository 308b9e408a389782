// Program start on Linux: "PROGRAM ARG" starts PROGRAM from PATH on ARG, a DOS path on drive c:.
#include "startprogram.h"

#include "internal/documentcheck.h"
#include "internal/startcheck.h"
#include "internal/spawn.h"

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
} // namespace

std::variant<ToStart, Refusal> checkStart(const QString &commandLine)
{
    const QString program = commandLine.section(QLatin1Char(' '), 0, 0);
    const QString dosPath = commandLine.section(QLatin1Char(' '), 1);
    const Looked looked = checkDocument(program, dosPath, g_host.drive, reachedDrive(g_host.drive));
    if (const auto *refusal = std::get_if<Refusal>(&looked.found))
        return *refusal;
    const Found &found = std::get<Found>(looked.found);
    const auto refused = [&](Refusal::Kind kind, QList<QByteArray> paths = {}, QString reason = {}) {
        return Refusal{ kind, program, dosPath, std::move(paths), std::move(reason) };
    };
    const Viewer viewer = findViewer(program, g_host.environment);
    if (viewer.danglingLinks == Reached::LinkLoop)
        return refused(Refusal::ViewerLinkLoop, { viewer.dangling });
    if (viewer.danglingLinks == Reached::TooManyLinks)
        return refused(Refusal::ViewerTooManyLinks, { viewer.dangling }, QString::number(kMostLinks));
    if (!viewer.dangling.isEmpty())
        return refused(Refusal::ViewerLinkToNothing, { viewer.dangling, viewer.danglingTarget });
    if (viewer.path.isEmpty())
        return refused(Refusal::NoViewer);
    // xdg-open cannot tell the user about a missing document; a real viewer deals with it itself.
    if (viewer.standIn && !found.exists)
        return refused(Refusal::MissingDocument, { found.document });
    return ToStart{ program, found.document, viewer };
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
        return { 0, worded({ Refusal::ViewerFailed, start.program, {}, { start.viewer.path }, spawned.error }) };
    return { spawned.pid, {} };
}

void setHostSystem(const HostSystem &host)
{
    g_host = host;
}
