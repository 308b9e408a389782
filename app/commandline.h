// The command line, read once: what the user asked for, and what goes on to the toolkit.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct CommandLine {
    enum class Action { Run, Help, HelpAll, Version, List, Open, Vocabulary, OpenResult, Find, UsageError };
    Action action = Action::Run;
    QString problem;                      // what is wrong, for a usage error
    QString title;                        // for Open: the title as given
    std::optional<QString> system;        // for Open: the system as given
    QString result;                       // for OpenResult: the search's result id, "SYSTEM/KEY"
    QStringList terms;                    // for Find: every argument after --find, as given

    // The toolkit's options in the form it takes them ("-platform offscreen" for
    // "-platform=offscreen"), after the program's name.
    QList<QByteArray> toolkitArguments;

    // The X display: the one -display names, else $DISPLAY.
    enum class DisplaySource { None, Option, Environment };
    DisplaySource displaySource = DisplaySource::None;
    QByteArray display;                   // may be empty where $DISPLAY is set but empty

    QByteArray platform;                  // the platform the user chose (-platform, $QT_QPA_PLATFORM); "" for none
    bool themeChosen = false;             // -platformtheme or $QT_QPA_PLATFORMTHEME
};

// Reads the arguments and the variables of `environment` (NAME=value) that choose the display,
// platform and theme.
CommandLine readCommandLine(int argc, char **argv, const QList<QByteArray> &environment);

// --help (with the toolkit's options for --help-all) and --version, written to standard
// output; false when it could not be written, as on a full disk.
bool writeHelp(int argc, char **argv, bool all, const QString &description);
bool writeVersion();

// argc and argv for the toolkit, made from the arguments; they live as long as this object.
class ToolkitArguments
{
public:
    ToolkitArguments(const char *program, const QList<QByteArray> &arguments);
    int &argc() { return m_argc; }
    char **argv() { return m_argv.data(); }

private:
    QList<QByteArray> m_strings;
    std::vector<char *> m_argv;
    int m_argc = 0;
};
