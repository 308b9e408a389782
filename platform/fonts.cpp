// Fonts of the controls. A family the system lacks is looked up once, and the control asks for
// the installed family that serves instead: a lookup of a missing family would run fontconfig's
// fallback search each time a font engine is made for it.
#include "fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QWidget>

namespace {
// A family installed from more than one foundry is listed once for each, as "Nimbus Sans [urw]".
QStringView withoutFoundry(QStringView listed)
{
    const qsizetype bracket = listed.indexOf(QLatin1String(" ["));
    return bracket > 0 && listed.endsWith(u']') ? listed.first(bracket) : listed;
}
}

QString installedFamily(const QString &family, const QStringList &standIns)
{
    // Spelt as installed: family names match without regard to case.
    const QStringList installed = QFontDatabase::families();
    for (const QString &name : QStringList{family} + standIns)
        for (const QString &have : installed) {
            const QStringView plain = withoutFoundry(have);
            if (plain.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // Of a family from several foundries, the one Qt takes for the family's plain name.
            return plain.size() == have.size() ? have : QFontInfo(QFont(name)).family();
        }
    return QFontInfo(QFont(family)).family();       // the one lookup that runs the fallback search
}

QString installedFamilyFor(const FontSpec &font)
{
    static QHash<QString, QString> resolved;
    const QString family = QLatin1String(font.family);
    auto found = resolved.constFind(family);
    if (found == resolved.constEnd()) {
        QStringList standIns;
        for (const char *name : font.standIns)
            if (name)
                standIns << QLatin1String(name);
        found = resolved.insert(family, installedFamily(family, standIns));
    }
    return *found;
}

void setControlFont(QWidget *control, const FontSpec &wanted)
{
    QFont font(installedFamilyFor(wanted));
    font.setPointSizeF(wanted.points);
    font.setBold(wanted.bold);
    control->setFont(font);
}

void setDefaultFont(QWidget *control)
{
    // Every property set explicitly, so the window's own font does not fill them in.
    const QFont base = QApplication::font(control);
    QFont font;
    font.setFamilies(base.families().isEmpty() ? QStringList{base.family()} : base.families());
    font.setPointSizeF(base.pointSizeF());
    font.setWeight(base.weight());
    font.setItalic(base.italic());
    control->setFont(font);
}

QFont largestFittingFont(QFont font, const std::function<bool(const QFont &)> &fits)
{
    constexpr double kStepPoints = 0.25;
    constexpr double kSmallestPoints = 1;
    double points = QFontInfo(font).pointSizeF();
    while (!fits(font) && points - kStepPoints >= kSmallestPoints) {
        points -= kStepPoints;
        font.setPointSizeF(points);
    }
    return font;
}
