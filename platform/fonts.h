// Fonts of the controls: the families the windows name, asked for by the installed family that serves.
#pragma once

#include <QFont>
#include <QStringList>
#include <functional>

class QWidget;

struct FontSpec {
    const char *family;                 // named by the window
    double points;
    bool bold;
    const char *standIns[4];            // where the family is missing, the first installed serves
};

// Gives a control its own font, so it no longer follows its window's font.
void setControlFont(QWidget *control, const FontSpec &font);
void setDefaultFont(QWidget *control);  // the platform's default font, whatever its window's

// The installed family that a font lookup of `family` ends on: the family itself where the
// system has it, else the first of the stand-ins the system has, else fontconfig's own choice.
QString installedFamily(const QString &family, const QStringList &standIns);
// The same for a font a window names, with its stand-ins; worked out once a run for each family.
QString installedFamilyFor(const FontSpec &font);

// Text that must keep to a fixed box: `font` itself where `fits` holds for it, else the largest
// smaller size of the same font, a quarter point at a time, for which it does (1 pt at least).
QFont largestFittingFont(QFont font, const std::function<bool(const QFont &)> &fits);
