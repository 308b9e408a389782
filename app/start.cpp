// The start composed once: the toolkit's arguments, the run-time's options, the session bus and what viewers get.
#include "start.h"

#include "compiledpictures.h"
#include "identity.h"
#include "outsidetext.h"
#include "process.h"

#include <sys/stat.h>

namespace {
// The toolkit's platform, where the user chose none: a window placed at its own position needs
// X11 (under Wayland, XWayland provides it). Where that display cannot be opened but a Wayland
// compositor is there, as with a stale DISPLAY in a terminal of a Wayland session, the program
// runs there instead.
QList<QByteArray> platformArguments(const CommandLine &line, const QList<QByteArray> &environment)
{
    if (!line.platform.isEmpty() || line.displaySource == CommandLine::DisplaySource::None)
        return {};
    if (!process::variable(environment, "WAYLAND_DISPLAY").value_or(QByteArray()).isEmpty())
        return { "-platform", "xcb;wayland" };
    return { "-platform", "xcb" };
}

// With no session bus named, the D-Bus library would start one of its own for the X display
// (autolaunch), which outlives the program; a user's bus at $XDG_RUNTIME_DIR/bus is still found.
std::optional<QByteArray> sessionBus(const QList<QByteArray> &environment)
{
    if (process::variable(environment, "DBUS_SESSION_BUS_ADDRESS"))
        return std::nullopt;
    const QByteArray runtime = process::variable(environment, "XDG_RUNTIME_DIR").value_or(QByteArray());
    struct stat info;
    if (!runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &info) == 0 && S_ISSOCK(info.st_mode))
        return std::nullopt;
    return QByteArray("disabled:");
}
} // namespace

Start composeStart(const StartState &state, const CommandLine &line)
{
    Start start;
    start.toolkitArguments = line.toolkitArguments + platformArguments(line, state.environment);
    StartOptions &options = start.options;
    options.name = QLatin1String(identity::kName);
    options.version = QLatin1String(identity::kVersion);
    options.desktopFileName = QLatin1String(identity::kDesktopFileName);
    options.icon = &pictures::icon;
    options.ownTheme = !line.themeChosen;
    options.display = line.display;
    options.unnamedDisplay = line.displaySource == CommandLine::DisplaySource::Environment
                                 ? QStringLiteral("DISPLAY is empty")
                                 : QStringLiteral("DISPLAY is not set");
    options.closeRequests = state.closeRequests;
    start.sessionBus = sessionBus(state.environment);
    start.drive = driveFolderFrom(state.environment, state.startFolder);
    start.documentFolder = start.drive.path.isEmpty()
                               ? QStringLiteral("nowhere, as %1").arg(start.drive.problem)
                               : outsideText(start.drive.path) + u'/' + QLatin1String(identity::kDocumentFolder);
    start.viewerEnvironment = process::viewerEnvironment(state.environment);
    if (line.displaySource == CommandLine::DisplaySource::Option)
        start.displayOption = line.display;
    return start;
}

// Viewers run on the display the program uses: the one -display named, on X11.
HostSystem Start::hostSystem(const QString &platform) const
{
    QList<QByteArray> environment = viewerEnvironment;
    if (displayOption && platform == QLatin1String("xcb"))
        environment = process::withVariable(environment, "DISPLAY", *displayOption);
    return { drive, environment, process::resetSignalsForChild };
}
