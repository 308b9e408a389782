// hintro: the process set up, the command line read, then the About window starts the program.
#include "about.h"
#include "application.h"
#include "commandline.h"
#include "identity.h"
#include "mainform.h"
#include "process.h"
#include "searchresults.h"
#include "sessionbus.h"
#include "start.h"
#include "startprogram.h"
#include "streams.h"
#include "systemlimits.h"
#include "titlecommands.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
[[noreturn]] void usageError(const QString &problem)
{
    complain(problem + QLatin1String("; try 'hintro --help'"));
    std::exit(2);
}

// Output a disk or pipe refused is an error of the command, as for any command-line tool.
[[noreturn]] void finishOutput(bool written)
{
    if (!written) {
        complain(QLatin1String("write error: ") + QString::fromLocal8Bit(std::strerror(errno)));
        std::exit(1);
    }
    std::exit(0);
}
} // namespace

int main(int argc, char **argv)
{
    process::openStandardStreams();             // before anything can open a file
    QCoreApplication::setApplicationName(QLatin1String(identity::kName));   // what its lines of complaint begin with
    // Taken before the program sets anything for itself: a started viewer gets it as it was.
    const QList<QByteArray> environment = process::takeStartState();
    process::ignoreBrokenPipes();
    process::watchCloseSignals();               // as early as can be: a SIGTERM now ends it with 0
    const CommandLine line = readCommandLine(argc, argv, environment);
    const Start start = composeStart({ environment, startFolder(), process::closeRequests() }, line);
    switch (line.action) {
    case CommandLine::Action::UsageError:
        usageError(line.problem);
    case CommandLine::Action::Version:
        finishOutput(writeVersion());
    case CommandLine::Action::Help:
    case CommandLine::Action::HelpAll:
        finishOutput(writeHelp(argc, argv, line.action == CommandLine::Action::HelpAll,
                               identity::helpText(start.documentFolder)));
    case CommandLine::Action::List:
        finishOutput(listTitles(start.drive));
    case CommandLine::Action::Open:
        setHostSystem(start.hostSystemWithoutDisplay());
        std::exit(openTitle(line.title, line.system));
    case CommandLine::Action::Vocabulary:
        setHostSystem(start.hostSystemWithoutDisplay());
        std::exit(openVocabulary());
    case CommandLine::Action::Find:
        if (const std::optional<OfferedTitle> found = bestMatch(line.terms))
            startOnTitle(*found);
        break;
    case CommandLine::Action::OpenResult:
    case CommandLine::Action::Run:
        break;
    }

    fitWithinLimits();
    if (start.sessionBus)
        qputenv("DBUS_SESSION_BUS_ADDRESS", *start.sessionBus);
    leaveSilentSessionBus(environment);
    ToolkitArguments toolkit(argv[0], start.toolkitArguments);
    Application program(toolkit.argc(), toolkit.argv(), start.options);
    process::serveCloseRequests();
    setHostSystem(start.hostSystem(program.platform()));
    if (line.action == CommandLine::Action::OpenResult)
        return openResult(line.result);
    return program.run<About>();
}
