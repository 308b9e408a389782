// The platform theme: Qt's own, unless the user chooses one.
#include "theme.h"

#include <QGuiApplication>
#include <cstring>

namespace {
// Qt reads "-platformtheme NAME", also spelt with two dashes.
bool themeOptionGiven(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platformtheme") == 0 || std::strcmp(argv[i], "--platformtheme") == 0)
            return true;
    return false;
}
}

// The windows' look is fixed by their design: named fonts, fixed sizes, pictures drawn for the
// light face colour. A desktop's theme adds nothing they need and can cost more than the rest
// of the start: on a GNOME-like desktop Qt would load the GTK 3 theme, GTK with it, and its
// fonts and settings. Without the desktop's settings Qt asks for no desktop theme and takes
// its built-in one, the one it takes on a desktop it does not know. This changes nothing in
// the environment, so the viewers the program starts get the desktop's theme as ever.
void useOwnThemeUnlessChosen(int argc, char **argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME") || themeOptionGiven(argc, argv))
        return;
    QGuiApplication::setDesktopSettingsAware(false);
}
