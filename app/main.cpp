// hintro: the process set up, the command line read, then the About window starts the program.
#include "about.h"
#include "application.h"
#include "commandline.h"
#include "drivefolder.h"
#include "identity.h"
#include "process.h"
#include "startprogram.h"

#include <QDir>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
[[noreturn]] void usageError(const QString &problem)
{
    std::fprintf(stderr, "%s: %s; try 'hintro --help'\n", identity::kName, qPrintable(problem));
    std::exit(2);
}

[[noreturn]] void finishOutput(bool written)
{
    if (!written) {
        std::fprintf(stderr, "%s: write error: %s\n", identity::kName, std::strerror(errno));
        std::exit(1);
    }
    std::exit(0);
}
} // namespace

int main(int argc, char **argv)
{
    process::openStandardStreams();             // before anything can open a file
    // Taken before the program sets anything for itself: a started viewer gets it as it was.
    const QProcessEnvironment environment = process::takeStartEnvironment();
    const DriveFolder drive = driveFolderFor(environment, QDir::currentPath());
    const CommandLine line = readCommandLine(argc, argv, environment);
    switch (line.action) {
    case CommandLine::Action::UsageError:
        usageError(line.problem);
    case CommandLine::Action::Version:
        finishOutput(writeVersion());
    case CommandLine::Action::Help:
    case CommandLine::Action::HelpAll:
        finishOutput(writeHelp(argc, argv, line.action == CommandLine::Action::HelpAll,
                               identity::helpText(drive.path)));
    case CommandLine::Action::Run:
        break;
    }

    // A window placed at its own position needs X11; under Wayland, XWayland provides it.
    QList<QByteArray> toolkitArguments = line.toolkitArguments;
    if (line.displaySource != CommandLine::DisplaySource::None && line.platform.isEmpty())
        toolkitArguments << "-platform" << "xcb";
    ToolkitArguments toolkit(argv[0], toolkitArguments);

    process::watchCloseSignals();
    StartOptions options;
    options.name = QLatin1String(identity::kName);
    options.version = QLatin1String(identity::kVersion);
    options.desktopFileName = QLatin1String(identity::kDesktopFileName);
    options.icon = QLatin1String(identity::kIcon);
    options.ownTheme = !line.themeChosen;
    options.closeRequests = process::closeRequests();
    Application program(toolkit.argc(), toolkit.argv(), options);
    setHostSystem({ drive.path, drive.problem, environment });
    return program.run<About>();
}
