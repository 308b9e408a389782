// What the start shows, got cheaply: fonts asked for by the installed family that serves, the
// pictures from compiled-in data, and Qt's own theme unless the user chose one.
#include "about.h"
#include "compiledpictures.h"
#include "fonts.h"
#include "mainform.h"
#include "pictures.h"
#include "support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {
// What Qt's own lookup ends on when it is asked for the family with its stand-ins behind it:
// the family, else each stand-in in turn, else fontconfig's fallback search.
QString familyQtEndsOn(const QString &family, const QStringList &standIns)
{
    QFont font;
    font.setFamilies(QStringList{family} + standIns);
    return QFontInfo(font).family();
}

QImage decodedXpm(const QString &file)
{
    return QImage(QStringLiteral(HINTRO_RESOURCES) + u'/' + file, "XPM")
        .convertToFormat(QImage::Format_ARGB32);
}

QImage pixelsOf(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

Form *loadWindow(const QString &window)
{
    if (window == u"About"_s)
        return loadForm<About>();
    return loadForm<Mainform>();
}
}

class tst_Startup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ignorePlatformLimits(); }
    void cleanup() { unloadAllForms(); }

    void installedFamily_data();
    void installedFamily();
    void controlFonts_data();
    void controlFonts();

    void pictures_data();
    void pictures();
    void eachPictureMadeOnce();

    void picturesShowCompiledInPixels_data();
    void picturesShowCompiledInPixels();
    void everyPictureFileCompiledIn();
};

// The part that needs an X server: the ctest test startup-x11.
class tst_StartupOnX : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ignorePlatformLimits(); }
    void desktopTheme_data();
    void desktopTheme();
    void windowIcons();
};

void tst_Startup::installedFamily_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("standIns");
    QTest::addColumn<QString>("expected");          // "" where only fontconfig knows
    QTest::newRow("installed: itself") << u"DejaVu Sans"_s << QStringList{u"Liberation Sans"_s} << u"DejaVu Sans"_s;
    QTest::newRow("installed, other case: the installed spelling")
        << u"dejavu sans"_s << QStringList{} << u"DejaVu Sans"_s;
    QTest::newRow("missing: the first stand-in") << u"No Such Family"_s
        << QStringList{u"Liberation Sans"_s, u"DejaVu Sans"_s} << u"Liberation Sans"_s;
    QTest::newRow("missing: a stand-in named in other case")
        << u"No Such Family"_s << QStringList{u"liberation sans"_s, u"DejaVu Sans"_s} << u"Liberation Sans"_s;
    QTest::newRow("missing, so is the first stand-in: the next") << u"No Such Family"_s
        << QStringList{u"No Such Stand-in"_s, u"DejaVu Sans"_s} << u"DejaVu Sans"_s;
    QTest::newRow("missing, the stand-in listed once for each of its foundries: Qt's pick of them")
        << u"No Such Family"_s << QStringList{u"Nimbus Sans"_s, u"DejaVu Sans"_s} << QString();
    QTest::newRow("missing, no stand-in installed: fontconfig's choice")
        << u"No Such Family"_s << QStringList{u"No Such Stand-in"_s} << QString();
    QTest::newRow("missing, no stand-ins: fontconfig's choice")
        << u"Another Missing Family"_s << QStringList{} << QString();
}

void tst_Startup::installedFamily()
{
    QFETCH(QString, family);
    QFETCH(QStringList, standIns);
    QFETCH(QString, expected);
    const QString resolved = ::installedFamily(family, standIns);
    if (!expected.isEmpty()) {
        const QString package = expected.startsWith(u"Liberation"_s) ? u"fonts-liberation"_s : u"fonts-dejavu-core"_s;
        QVERIFY2(QFontDatabase::families().contains(expected),
                 qPrintable(missingPackage(expected, package)));
        QCOMPARE(resolved, expected);
    }
    QCOMPARE(resolved, familyQtEndsOn(family, standIns));
    // Asked for by that name, the lookup finds it at once and runs no fallback search.
    QVERIFY2(QFontDatabase::families().contains(resolved), qPrintable(resolved));
}

void tst_Startup::controlFonts_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("named");             // the family the window names; "" for the default font
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::newRow("Mainform surface") << u"Mainform"_s << u"client"_s    << u"EngraversGothic BT"_s << 8.25 << false;
    QTest::newRow("Combo1")           << u"Mainform"_s << u"Combo1"_s    << u"MS Sans Serif"_s      << 8.25 << false;
    QTest::newRow("lblSystem")        << u"Mainform"_s << u"lblSystem"_s << u"MS Sans Serif"_s      << 18.0 << true;
    QTest::newRow("ListGames")        << u"Mainform"_s << u"ListGames"_s << u"Arial"_s              << 9.75 << false;
    QTest::newRow("Mainform Command1") << u"Mainform"_s << u"Command1"_s << QString()               << 0.0  << false;
    QTest::newRow("About Label3")     << u"About"_s    << u"Label3"_s    << QString()               << 0.0  << false;
    QTest::newRow("About Command1")   << u"About"_s    << u"Command1"_s  << QString()               << 0.0  << false;
}

// Each control shows the family, size and weight that asking for the named family, with its
// stand-ins behind it, ends on; and asks for a family the system has.
void tst_Startup::controlFonts()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, named);
    QFETCH(double, points);
    QFETCH(bool, bold);
    Form *form = loadWindow(window);
    const QFont font = child<QWidget>(*form, qPrintable(control))->font();
    const QFontInfo shown(font);
    if (named.isEmpty()) {
        const QFontInfo standard(QApplication::font());
        QCOMPARE(shown.family(), standard.family());
        QCOMPARE(shown.pointSizeF(), standard.pointSizeF());
        QCOMPARE(shown.weight(), standard.weight());
        return;
    }
    const QStringList standIns = named == u"EngraversGothic BT"_s
        ? QStringList{u"Liberation Sans Narrow"_s, u"DejaVu Sans"_s}
        : QStringList{u"Liberation Sans"_s, u"Arimo"_s, u"Nimbus Sans"_s, u"DejaVu Sans"_s};
    QCOMPARE(shown.family(), familyQtEndsOn(named, standIns));
    if (QFontDatabase::families().contains(standIns.first()))
        QCOMPARE(shown.family(), standIns.first());
    QCOMPARE(shown.pointSizeF(), points);
    QCOMPARE(shown.weight(), int(bold ? QFont::Bold : QFont::Normal));
    QVERIFY2(QFontDatabase::families().contains(font.family()), qPrintable(font.family()));
}

void tst_Startup::pictures_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("file");
    QTest::newRow("Exit")          << u"Mainform"_s << u"Exit"_s     << u"exit.xpm"_s;
    QTest::newRow("Image3")        << u"Mainform"_s << u"Image3"_s   << u"book.xpm"_s;
    QTest::newRow("Image2")        << u"Mainform"_s << u"Image2"_s   << u"question.xpm"_s;
    QTest::newRow("Image1")        << u"About"_s    << u"Image1"_s   << u"icon.xpm"_s;
}

// Pixel for pixel what Qt's XPM reader makes of the source file, transparency included.
void tst_Startup::pictures()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, file);
    const QImage expected = decodedXpm(file);
    QVERIFY2(!expected.isNull(), qPrintable(file));
    Form *form = loadWindow(window);
    QCOMPARE(pixelsOf(child<QLabel>(*form, qPrintable(control))->pixmap()), expected);
}

// The program icon is the About picture: made once, then shared.
void tst_Startup::eachPictureMadeOnce()
{
    const QPixmap icon = picture(pictures::icon);
    QVERIFY(!icon.isNull());
    QCOMPARE(picture(pictures::icon).cacheKey(), icon.cacheKey());
    About *about = loadForm<About>();
    QCOMPARE(child<QLabel>(*about, "Image1")->pixmap().cacheKey(), icon.cacheKey());
}

// A pixmap shows the compiled-in pixels where they are, as Qt's XPM reader reads their file:
// no converted copy is made at start.
void tst_Startup::picturesShowCompiledInPixels_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(pictures::all)); ++i)
        QTest::newRow(pictures::all[i]->file) << i;
}

void tst_Startup::picturesShowCompiledInPixels()
{
    QFETCH(int, index);
    const PictureData &data = *pictures::all[index];
    const QPixmap shown = picture(data);
    QCOMPARE(pixelsOf(shown), decodedXpm(QLatin1String(data.file)));
    QCOMPARE(shown.toImage().constBits(), reinterpret_cast<const uchar *>(data.pixels));
}

// Every picture file there is gets into the program, whether a window shows it yet or not.
void tst_Startup::everyPictureFileCompiledIn()
{
    QStringList compiled;
    for (const PictureData *data : pictures::all)
        compiled << QLatin1String(data->file);
    QCOMPARE(compiled, QDir(QStringLiteral(HINTRO_RESOURCES)).entryList({ u"*.xpm"_s }, QDir::Files, QDir::Name));
}

void tst_StartupOnX::desktopTheme_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("gtkThemeLoaded");
    QTest::newRow("GNOME desktop: Qt's own theme") << QStringList{u"XDG_CURRENT_DESKTOP=GNOME"_s}
                                                   << QStringList{} << false;
    QTest::newRow("GNOME desktop, the user sets gtk3")
        << QStringList{u"XDG_CURRENT_DESKTOP=GNOME"_s, u"QT_QPA_PLATFORMTHEME=gtk3"_s} << QStringList{} << true;
    QTest::newRow("plain desktop, the user asks for gtk3 on the command line")
        << QStringList{} << QStringList{u"-platformtheme"_s, u"gtk3"_s} << true;
}

// The real program on its own X server: whether the GTK theme plugin is in its memory once
// its first font file is.
void tst_StartupOnX::desktopTheme()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    QFETCH(bool, gtkThemeLoaded);
    const QString noTheme = gtkThemeLoaded ? missingGtkThemePlugin() : QString();
    QVERIFY2(noTheme.isEmpty(), qPrintable(noTheme));

    XServer x;
    const QString failed = x.start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    ChildSetup child;
    QProcessEnvironment &env = child.env;
    for (const char *name : { "QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION" })
        env.remove(QLatin1String(name));
    env.insert(u"DISPLAY"_s, x.display());
    for (const QString &setting : environment)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    RunningProgram program(x);
    QVERIFY(program.start(env, arguments));

    // The theme is made with the application object; the fonts are opened after it.
    const QString maps = u"/proc/%1/maps"_s.arg(program.pid());
    QString mapped;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QFile file(maps);
            mapped = file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
            return mapped.contains(u".ttf"_s) || mapped.contains(u".otf"_s);
        }(),
        15000);
    QCOMPARE(mapped.contains(u"libqgtk3"_s), gtkThemeLoaded);
    program.end();                                 // GTK's own allocations outlive it, as the leak check sees
}

// The icon a window manager shows for each window of the real program, the exit question's too:
// the program icon, as Qt's XPM reader reads it, 32 x 32.
void tst_StartupOnX::windowIcons()
{
    XServer x;
    const QString failed = x.start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    ChildSetup child;
    child.onDisplay(x);
    RunningProgram program(x);
    QVERIFY(program.start(child));

    const QImage icon = decodedXpm(u"icon.xpm"_s);
    QStringList expected{ u"32"_s, u"32"_s };
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            expected << QString::number(icon.pixel(x, y));
    const auto iconOf = [&](const QString &window) {
        const QString property = x.tool(u"xprop"_s, { u"-id"_s, window, u"-notype"_s, u"-f"_s, u"_NET_WM_ICON"_s, u"32c"_s,
                                                       u"_NET_WM_ICON"_s });
        return property.section(u'=', 1).simplified().split(u", "_s);
    };
    QString window = program.window(kAboutCaption);
    QVERIFY2(!window.isEmpty(), qPrintable(program.why()));
    QCOMPARE(iconOf(window), expected);
    x.keyIn(window, u"Return"_s);
    QVERIFY(program.windowGone(kAboutCaption));
    const QString main = program.window(kMainCaption);
    QVERIFY2(!main.isEmpty(), qPrintable(program.why()));
    QCOMPARE(iconOf(main), expected);
    x.clickOn(main, controlPoint<Mainform>("Exit"));
    window = program.window(kExitCaption);
    QVERIFY2(!window.isEmpty(), qPrintable(program.why()));
    QCOMPARE(iconOf(window), expected);

    x.keyIn(window, u"Return"_s);                  // Yes
    QVERIFY(program.finished(5000));
    QCOMPARE(program.status(), 0);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_Startup unit;
    tst_StartupOnX onX;
    QTEST_SET_MAIN_SOURCE_PATH
    return runTests(argc, argv, unit, onX);
}
#include "tst_startup.moc"
