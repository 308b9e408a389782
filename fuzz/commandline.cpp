// Fuzz target: the command line read from any argument bytes and the variables that choose the
// display and platform. It is a usage error told in one escaped line, or a start whose values
// are what was typed, byte for byte.
#include "commandline.h"
#include "oracle.h"
#include "outsidetext.h"

#include <vector>

namespace {
// Whether `value` is what one argument said: all of it, or what follows its first "=".
bool typed(const QByteArray &value, const QList<QByteArray> &args)
{
    for (const QByteArray &arg : args)
        if (arg == value || (arg.contains('=') && arg.mid(arg.indexOf('=') + 1) == value))
            return true;
    return false;
}

// Whether `option` ("-platform") is the name of one that was typed with one dash or two.
bool typedOption(const QByteArray &option, const QList<QByteArray> &args)
{
    for (const QByteArray &arg : args) {
        const QByteArray name = arg.left(arg.contains('=') ? arg.indexOf('=') : arg.size());
        if (name == option || name == '-' + option)
            return true;
    }
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Pieces between NUL bytes: arguments, and those that start with \x01 variables.
    QList<QByteArray> args, environment;
    for (const QByteArray &piece : QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0')) {
        if (piece.startsWith('\x01'))
            environment << piece.mid(1);
        else
            args << piece;
    }
    if (args.size() > 1 && args.constLast().isEmpty())
        args.removeLast();                     // the input's last NUL ends its last argument
    QList<QByteArray> strings = QList<QByteArray>{ "hintro" } + args;
    std::vector<char *> argv;
    for (QByteArray &s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    const CommandLine line = readCommandLine(int(strings.size()), argv.data(), environment);
    if (line.action == CommandLine::Action::UsageError) {
        FUZZ_CHECK(!line.problem.isEmpty(), QString());
        const QString wrong = notOneLine(line.problem);
        FUZZ_CHECK(wrong.isEmpty(), wrong + QStringLiteral(" in ") + outsideText(line.problem));
        return 0;
    }
    FUZZ_CHECK(line.problem.isEmpty(), outsideText(line.problem));
    // What the messages quote of it is one line too.
    FUZZ_CHECK(notOneLine(outsideText(line.title)).isEmpty(), outsideText(line.title));
    if (line.system)
        FUZZ_CHECK(notOneLine(outsideText(*line.system)).isEmpty(), outsideText(*line.system));
    if (line.action == CommandLine::Action::Open)
        FUZZ_CHECK(typed(keptBytes(line.title), args), outsideText(line.title));
    if (line.system)
        FUZZ_CHECK(typed(keptBytes(*line.system), args), outsideText(*line.system));
    // The toolkit is handed options that were typed, and their values byte for byte.
    for (const QByteArray &argument : line.toolkitArguments)
        FUZZ_CHECK(typedOption(argument, args) || typed(argument, args), outsideText(argument));
    if (line.displaySource == CommandLine::DisplaySource::Option)
        FUZZ_CHECK(typed(line.display, args), outsideText(line.display));
    if (!line.platform.isEmpty())
        FUZZ_CHECK(typed(line.platform, args) || typed(line.platform, environment), outsideText(line.platform));
    return 0;
}
