// The command line: hintro's own options, the toolkit's, usage errors, --help and --version.
#include "commandline.h"

#include "identity.h"
#include "outsidetext.h"
#include "process.h"
#include "streams.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <algorithm>

namespace {
// The toolkit's own options. They are known here so that a usage error is told before the
// toolkit runs, with no display needed, and so that each reaches it in the form it takes.
struct ToolkitOption {
    // Held without dashes, since the parser registers it this way and readCommandLine puts the
    // single dash back when it passes the option on.
    const char *name;
    const char *valueName;       // nullptr: the option takes no value
    const char *description;
};
// The order here is the order in which options reach the toolkit, whatever order they were typed
// in: "-style Fusion -platform xcb" is passed on with -platform first.
constexpr ToolkitOption kToolkitOptions[] = {
    { "platform",           "platformName[:options]", "The platform plugin (xcb, offscreen, ...)." },
    { "platformpluginpath", "path",     "Where the platform plugins are." },
    { "platformtheme",      "theme",    "The platform theme." },
    { "plugin",             "plugin",   "A further plugin to load; may be given more than once." },
    { "qwindowgeometry",    "geometry", "Geometry of the first window, as 100x100+50+50." },
    { "qwindowicon",        "icon",     "The default window icon." },
    { "qwindowtitle",       "title",    "Title of the first window." },
    { "reverse",            nullptr,    "Lays the windows out right to left." },
    { "session",            "session",  "Restores the program from an earlier session." },
    { "style",              "style",    "The widget style (Fusion, Windows, ...)." },
    { "stylesheet",         "file",     "A style sheet for every window." },
    { "widgetcount",        nullptr,    "Tells at the end how many widgets were left undestroyed." },
    { "testability",        nullptr,    "Loads the testability library." },
    { "qmljsdebugger",      "options",  "QML debugger options." },
    { "display",            "display",  "The X display to use, in place of $DISPLAY." },
    { "name",               "name",     "The X11 instance name of the windows." },
    { "visual",             "id",       "The X11 visual to use." },
    { "geometry",           "geometry", "Same as --qwindowgeometry, on X11." },
    { "icon",               "icon",     "Same as --qwindowicon, on X11." },
    { "title",              "title",    "Same as --qwindowtitle, on X11." },
    { "nograb",             nullptr,    "Never grabs the mouse or the keyboard." },
    { "dograb",             nullptr,    "Grabs the mouse and the keyboard, even under a debugger." },
};

void describeOptions(QCommandLineParser &parser, bool listToolkitOptions, const QString &description)
{
    // -platform and the like are single-dash words, not bundles of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        { QStringLiteral("list"),
          QStringLiteral("Lists each title the window offers: its system, its document, the file that "
                         "is opened for it and whether that file is there; needs no display.") },
        { QStringLiteral("open"),
          QStringLiteral("Opens the title's document as OK does in the window, with no window; "
                         "letter case and spaces at either end need not match."),
          QStringLiteral("title") },
        { QStringLiteral("system"),
          QStringLiteral("With --open: the system of the title, for a title on more than one."),
          QStringLiteral("system") },
        { QStringLiteral("vocabulary"),
          QStringLiteral("Opens the vocabulary document as the book does, with no window.") },
        { QStringLiteral("find"),
          QStringLiteral("Starts the window on the title the desktop's search finds first for the "
                         "words after it (every argument after --find is a word to look for), "
                         "its system shown and the title selected.") },
        { QStringLiteral("open-id"),
          QStringLiteral("Opens the title of a search result id, SYSTEM/TITLE exactly, as OK does in "
                         "the window, with the window's message box where it cannot."),
          QStringLiteral("id") },
        { QStringLiteral("search"),
          QStringLiteral("Prints what the desktop's search finds for the words after it (every "
                         "argument after --search is a word to look for), titles and lines of the "
                         "documents, best first, one tab-separated line each: system, title, "
                         "document, line number, text. Status 1 when it finds nothing.") },
    });
    for (const ToolkitOption &o : kToolkitOptions) {
        QCommandLineOption option(QString::fromLatin1(o.name), QString::fromLatin1(o.description),
                                  o.valueName ? QString::fromLatin1(o.valueName) : QString());
        if (!listToolkitOptions)
            option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// The option as the user typed it, byte for byte and without its value, for one the parser
// names without its dashes. argv[i] is what arguments[i] was decoded from.
QByteArray typedOption(const QStringList &arguments, char **argv, const QString &name)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString option = arguments[i].section(QLatin1Char('='), 0, 0);
        if (option == QLatin1Char('-') + name || option == QLatin1String("--") + name) {
            const QByteArray typed(argv[i]);
            return typed.left(typed.contains('=') ? typed.indexOf('=') : typed.size());
        }
    }
    return '-' + keptBytes(name);
}

// An argument as the user typed it, byte for byte.
QByteArray typedArgument(const QStringList &arguments, char **argv, const QString &argument)
{
    const qsizetype at = arguments.indexOf(argument, 1);
    return at > 0 ? QByteArray(argv[at]) : keptBytes(argument);
}

CommandLine usageError(QString problem)
{
    CommandLine line;
    line.action = CommandLine::Action::UsageError;
    line.problem = std::move(problem);
    return line;
}

// What --list, --open TITLE [--system SYSTEM], --vocabulary, --open-id ID, --find TERMS... or
// --search TERMS... ask for (Run for none of them), or the usage error they make.
CommandLine titleAction(const QCommandLineParser &parser, const QStringList &terms)
{
    const QString open = QStringLiteral("open"), system = QStringLiteral("system"), openId = QStringLiteral("open-id");
    const bool list = parser.isSet(QStringLiteral("list")), vocabulary = parser.isSet(QStringLiteral("vocabulary"));
    const bool find = parser.isSet(QStringLiteral("find")), search = parser.isSet(QStringLiteral("search"));
    if (int(list) + int(parser.isSet(open)) + int(vocabulary) + int(parser.isSet(openId)) + int(find) + int(search) > 1)
        return usageError(QStringLiteral("--list, --open, --vocabulary, --open-id, --find and --search go one at a time"));
    if (parser.values(openId).size() > 1)
        return usageError(QStringLiteral("--open-id takes one id"));
    if ((find || search) && terms.isEmpty())
        return usageError(QStringLiteral("--%1 takes the words to look for").arg(find ? u"find"_qs : u"search"_qs));
    if (parser.isSet(system) && !parser.isSet(open))
        return usageError(QStringLiteral("--system goes with --open"));
    if (parser.values(open).size() > 1)
        return usageError(QStringLiteral("--open takes one title"));
    if (parser.values(system).size() > 1)
        return usageError(QStringLiteral("--system takes one system"));
    CommandLine line;
    if (find || search) {
        line.action = find ? CommandLine::Action::Find : CommandLine::Action::Search;
        line.terms = terms;
    }
    if (parser.isSet(openId)) {
        line.action = CommandLine::Action::OpenResult;
        line.result = parser.value(openId);
    }
    if (list)
        line.action = CommandLine::Action::List;
    if (vocabulary)
        line.action = CommandLine::Action::Vocabulary;
    if (parser.isSet(open)) {
        line.action = CommandLine::Action::Open;
        line.title = parser.value(open);
        if (parser.isSet(system))
            line.system = parser.value(system);
    }
    return line;
}
} // namespace

// Where --find or --search is, in argv: every argument after it is a word to look for, never an
// option, so the options end there. argc where there is none.
int findAt(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--")
            break;
        if (argument == "--find" || argument == "-find" || argument == "--search" || argument == "-search")
            return i;
    }
    return argc;
}

CommandLine readCommandLine(int argc, char **argv, const QList<QByteArray> &environment)
{
    const int find = findAt(argc, argv);
    QStringList terms;
    for (int i = find + 1; i < argc; ++i)
        if (i > find + 1 || QByteArray(argv[i]) != "--")   // "--find -- -x" looks for "-x"
            terms.append(QString::fromLocal8Bit(argv[i]));
    argc = std::min(argc, find + 1);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(textKeepingBytes(argv[i]));   // --open $'caf\xe9' keeps its \xe9
    QCommandLineParser parser;
    describeOptions(parser, false, {});
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return usageError(QStringLiteral("unknown option '%1'")
                                  .arg(outsideText(typedOption(arguments, argv, unknown.first()))));
        QString problem = parser.errorText();        // "Missing value after '-platform'."
        if (problem.endsWith(QLatin1Char('.')))
            problem.chop(1);
        if (!problem.isEmpty())
            problem[0] = problem[0].toLower();
        return usageError(outsideText(problem));
    }
    const QString open = QStringLiteral("open");
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument '%1' (%2)")
                              .arg(outsideText(typedArgument(arguments, argv, parser.positionalArguments().first())),
                                   parser.isSet(open) ? QStringLiteral("a title of several words is one argument: quote it")
                                                      : QStringLiteral("hintro takes none")));

    CommandLine line;
    if (parser.isSet(QStringLiteral("version")))
        line.action = CommandLine::Action::Version;
    else if (parser.isSet(QStringLiteral("help-all")))
        line.action = CommandLine::Action::HelpAll;
    else if (parser.isSet(QStringLiteral("help")))
        line.action = CommandLine::Action::Help;
    else if (line = titleAction(parser, terms); line.action == CommandLine::Action::UsageError)
        return line;

    for (const ToolkitOption &o : kToolkitOptions) {
        const QString name = QString::fromLatin1(o.name);
        if (!parser.isSet(name))
            continue;
        const QByteArray option = QByteArray("-") + o.name;
        if (!o.valueName) {
            line.toolkitArguments << option;
            continue;
        }
        for (const QString &value : parser.values(name))
            line.toolkitArguments << option << keptBytes(value);
    }

    const QString display = QStringLiteral("display");
    if (parser.isSet(display)) {
        line.displaySource = CommandLine::DisplaySource::Option;
        line.display = keptBytes(parser.values(display).constLast());
    } else if (const auto named = process::variable(environment, "DISPLAY")) {
        line.displaySource = CommandLine::DisplaySource::Environment;
        line.display = *named;
    }
    const QString platform = QStringLiteral("platform");
    if (parser.isSet(platform))
        line.platform = keptBytes(parser.values(platform).constLast());
    else
        line.platform = process::variable(environment, "QT_QPA_PLATFORM").value_or(QByteArray());
    line.themeChosen = parser.isSet(QStringLiteral("platformtheme"))
                    || !process::variable(environment, "QT_QPA_PLATFORMTHEME").value_or(QByteArray()).isEmpty();
    return line;
}

bool writeHelp(int argc, char **argv, bool all, const QString &description)
{
    const QCoreApplication core(argc, argv);        // the usage line names the program as started
    QCommandLineParser help;
    describeOptions(help, all, description);
    return writeOutput(help.helpText().toLocal8Bit());
}

bool writeVersion()
{
    return writeOutput(QByteArray(identity::kName) + ' ' + identity::kVersion + '\n');
}

ToolkitArguments::ToolkitArguments(const char *program, const QList<QByteArray> &arguments)
    : m_strings(QList<QByteArray>{ QByteArray(program) } + arguments)
{
    // The loop takes references so that data() points into the stored strings, not into copies.
    // Changing m_strings afterwards would leave these pointers dangling.
    for (QByteArray &s : m_strings)
        m_argv.push_back(s.data());
    // argv ends with a null pointer that argc does not count: a program name and two arguments
    // give m_argc 3 and four entries.
    m_argv.push_back(nullptr);
    m_argc = int(m_strings.size());
}
