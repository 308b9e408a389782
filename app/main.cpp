// hintro: the process set up, the command line read, then the About window starts the program.
#include "about.h"
#include "application.h"
#include "commandline.h"
#include "drivefolder.h"
#include "identity.h"
#include "process.h"
#include "sessionbus.h"
#include "startprogram.h"
#include "systemlimits.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {
[[noreturn]] void usageError(const QString &problem)
{
    std::fprintf(stderr, "%s: %s; try 'hintro --help'\n", identity::kName, qPrintable(problem));
    std::exit(2);
}

// Output a disk or pipe refused is an error of the command, as for any command-line tool.
[[noreturn]] void finishOutput(bool written)
{
    if (!written) {
        std::fprintf(stderr, "%s: write error: %s\n", identity::kName, std::strerror(errno));
        std::exit(1);
    }
    std::exit(0);
}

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
// What the program sets for itself stays with it: viewers get the start environment.
void startNoSessionBus(const QList<QByteArray> &environment)
{
    if (process::variable(environment, "DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QByteArray runtime = process::variable(environment, "XDG_RUNTIME_DIR").value_or(QByteArray());
    struct stat info;
    if (!runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &info) == 0 && S_ISSOCK(info.st_mode))
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

// What a viewer gets: the start environment, on the display the program uses, and without the
// start-up notice meant for the program itself.
QList<QByteArray> viewerEnvironment(QList<QByteArray> environment, const CommandLine &line,
                                    const Application &program)
{
    environment = process::withVariable(environment, "DESKTOP_STARTUP_ID");
    environment = process::withVariable(environment, "XDG_ACTIVATION_TOKEN");
    if (line.displaySource == CommandLine::DisplaySource::Option && program.platform() == QLatin1String("xcb"))
        environment = process::withVariable(environment, "DISPLAY", line.display);
    return environment;
}
} // namespace

int main(int argc, char **argv)
{
    process::openStandardStreams();             // before anything can open a file
    // Taken before the program sets anything for itself: a started viewer gets it as it was.
    const QList<QByteArray> environment = process::takeStartState();
    process::ignoreBrokenPipes();
    process::watchCloseSignals();               // as early as can be: a SIGTERM now ends it with 0
    const DriveFolder drive = driveFolderFrom(environment, startFolder());
    const CommandLine line = readCommandLine(argc, argv, environment);
    switch (line.action) {
    case CommandLine::Action::UsageError:
        usageError(line.problem);
    case CommandLine::Action::Version:
        finishOutput(writeVersion());
    case CommandLine::Action::Help:
    case CommandLine::Action::HelpAll:
        finishOutput(writeHelp(argc, argv, line.action == CommandLine::Action::HelpAll,
                               identity::helpText(drive.path.isEmpty()
                                                      ? QStringLiteral("nowhere, as %1").arg(drive.problem)
                                                      : QFile::decodeName(drive.path) + QLatin1String("/hintro/"))));
    case CommandLine::Action::Run:
        break;
    }

    fitWithinLimits();
    startNoSessionBus(environment);
    leaveSilentSessionBus(environment);
    ToolkitArguments toolkit(argv[0], line.toolkitArguments + platformArguments(line, environment));
    StartOptions options;
    options.name = QLatin1String(identity::kName);
    options.version = QLatin1String(identity::kVersion);
    options.desktopFileName = QLatin1String(identity::kDesktopFileName);
    options.icon = QLatin1String(identity::kIcon);
    options.ownTheme = !line.themeChosen;
    if (line.displaySource == CommandLine::DisplaySource::Environment && line.display.isEmpty())
        options.unnamedDisplay = QStringLiteral("DISPLAY is empty");
    options.display = QString::fromLocal8Bit(line.display);
    options.closeRequests = process::closeRequests();
    Application program(toolkit.argc(), toolkit.argv(), options);
    process::serveCloseRequests();
    setHostSystem({ drive.path, drive.problem, viewerEnvironment(environment, line, program),
                    process::resetSignalsForChild });
    return program.run<About>();
}
