// The platform theme the program takes for itself.
#pragma once

// Before the application object is made: Qt's own built-in theme, unless the user chose a theme
// (QT_QPA_PLATFORMTHEME or -platformtheme), whose choice is then Qt's as always.
void useOwnThemeUnlessChosen(int argc, char **argv);
