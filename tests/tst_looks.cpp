// The real program's pictures on screen, read from a real X server: sharp at every scale, on a
// light ground under a dark theme, while the texts follow the theme.
#include "outside.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
QImage sourceOf(const QString &file)
{
    return QImage(QStringLiteral(HINTRO_RESOURCES) + u'/' + file, "XPM").convertToFormat(QImage::Format_ARGB32);
}

// The source pixels whose area, at `scale` device pixels to one, the device pixel `at` overlaps.
std::pair<int, int> sourcesUnder(int at, double scale, int sourceSize)
{
    const int first = int(std::floor(at / scale));
    const int last = int(std::ceil((at + 1) / scale)) - 1;
    return { std::clamp(first, 0, sourceSize - 1), std::clamp(last, 0, sourceSize - 1) };
}

// Where the picture is drawn with its top-left corner at `origin`, every device pixel shows the
// colour of one of the source pixels it overlaps, and a transparent one the same ground all over:
// the picture is made of sharp blocks, nowhere a blend of two pixels. The ground it shows, or
// nothing where it is not so. Device pixels over source columns left of `firstColumn` are not read.
std::optional<QRgb> sharpPictureAt(const QImage &screen, QPoint origin, const QImage &source, double scale,
                                   int firstColumn)
{
    const QSize size(qRound(source.width() * scale), qRound(source.height() * scale));
    if (!screen.rect().contains(QRect(origin, size)))
        return std::nullopt;
    std::optional<QRgb> ground;
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < size.height(); ++y) {
            const auto [top, bottom] = sourcesUnder(y, scale, source.height());
            for (int x = 0; x < size.width(); ++x) {
                const auto [left, right] = sourcesUnder(x, scale, source.width());
                if (left < firstColumn)
                    continue;
                const QRgb shown = screen.pixel(origin + QPoint(x, y)) & RGB_MASK;
                bool matched = false, allTransparent = true;
                for (int j = top; j <= bottom; ++j)
                    for (int i = left; i <= right; ++i) {
                        const QRgb drawn = source.pixel(i, j);
                        const bool transparent = qAlpha(drawn) == 0;
                        allTransparent = allTransparent && transparent;
                        if (transparent ? (!ground || *ground == shown) : (drawn & RGB_MASK) == shown)
                            matched = true;
                    }
                if (pass == 0 && allTransparent) {
                    ground = shown;                 // the ground, read where only ground is
                    goto nextPass;
                }
                if (pass == 1 && !matched)
                    return std::nullopt;
            }
        }
    nextPass:;
    }
    return ground ? ground : std::optional<QRgb>(0);
}

struct Found {
    QPoint at;
    QRgb ground = 0;
};

// The sharp picture within `search` (the places its top-left corner may be).
std::optional<Found> findSharpPicture(const QImage &screen, const QRect &search, const QImage &source, double scale,
                                     int firstColumn = 0)
{
    for (int y = search.top(); y <= search.bottom(); ++y)
        for (int x = search.left(); x <= search.right(); ++x)
            if (const auto ground = sharpPictureAt(screen, { x, y }, source, scale, firstColumn))
                return Found{ { x, y }, *ground };
    return std::nullopt;
}

bool isLight(QRgb colour) { return QColor(colour).lightness() >= 192; }
bool isDark(QRgb colour) { return QColor(colour).lightness() < 96; }

struct Colours {
    QRgb ground = 0;                        // the most common colour
    int lightest = 0;                       // the lightness of the lightest pixel
    bool plain = true;                      // all of one colour
};

Colours coloursOf(const QImage &area)
{
    QHash<QRgb, int> counts;
    Colours colours;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const QRgb pixel = area.pixel(x, y) & RGB_MASK;
            ++counts[pixel];
            colours.lightest = std::max(colours.lightest, QColor(pixel).lightness());
        }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(colours.ground))
            colours.ground = it.key();
    colours.plain = counts.size() == 1;
    return colours;
}

QRect scaled(const QRect &logical, double scale)
{
    return QRect(qRound(logical.x() * scale), qRound(logical.y() * scale),
                 qRound(logical.width() * scale), qRound(logical.height() * scale));
}

QString hex(QRgb colour) { return QColor(colour).name(); }
}

class tst_Looks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void pictures_data();
    void pictures();

private:
    QImage screen() const;
    QImage settledScreen() const;
    QRect windowCalled(const QString &caption) const;
    std::optional<XServer> m_server;
    std::optional<RunningProgram> m_program;
};

void tst_Looks::initTestCase()
{
    const std::pair<const char *, const char *> tools[] = {
        { "Xvfb", "xvfb" }, { "xdotool", "xdotool" }, { "import", "imagemagick" }, { "xprop", "x11-utils" },
    };
    for (const auto &[tool, package] : tools) {
        const QString missing = missingProgram(QLatin1String(tool), QLatin1String(package));
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }
}

void tst_Looks::cleanup()
{
    m_program.reset();
    m_server.reset();
}

QImage tst_Looks::screen() const
{
    QProcess import;
    QProcessEnvironment env = userEnvironment();
    env.insert(u"DISPLAY"_s, m_server->display());
    import.setProcessEnvironment(env);
    import.start(u"import"_s, { u"-window"_s, u"root"_s, u"png:-"_s });
    if (!import.waitForFinished(10000))
        qFatal("import did not answer");
    return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

// The screen once drawn: as two shots in a row show it (at most five seconds on).
QImage tst_Looks::settledScreen() const
{
    QElapsedTimer clock;
    clock.start();
    QImage before = screen(), now = screen();
    while (now != before && clock.elapsed() < 5000) {
        QTest::qWait(200);
        before = std::exchange(now, screen());
    }
    return now;
}

// The window's area on the screen; without a window manager it has no frame.
QRect tst_Looks::windowCalled(const QString &caption) const
{
    const QString id = m_server->windowCalled(caption);
    if (id.isEmpty())
        return {};
    QRect area;
    for (const QString &line : m_server->xdotool({ u"getwindowgeometry"_s, u"--shell"_s, id }).split(u'\n')) {
        const int value = line.section(u'=', 1).toInt();
        if (line.startsWith(u"X="_s)) area.moveLeft(value);
        if (line.startsWith(u"Y="_s)) area.moveTop(value);
        if (line.startsWith(u"WIDTH="_s)) area.setWidth(value);
        if (line.startsWith(u"HEIGHT="_s)) area.setHeight(value);
    }
    return area;
}

void tst_Looks::pictures_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("xftDpi");            // "" to leave the X resources alone
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("dark");
    // GTK's accessibility bridge, of no use here, leaves an allocation behind at exit, which a
    // sanitizer build would report.
    const QStringList darkTheme{ u"QT_QPA_PLATFORMTHEME=gtk3"_s, u"GTK_THEME=Adwaita:dark"_s, u"NO_AT_BRIDGE=1"_s };
    QTest::newRow("scale 1")    << QStringList{} << QString() << 1.0 << false;
    QTest::newRow("scale 1.25") << QStringList{u"QT_SCALE_FACTOR=1.25"_s} << QString() << 1.25 << false;
    QTest::newRow("scale 1.5")  << QStringList{u"QT_SCALE_FACTOR=1.5"_s}  << QString() << 1.5  << false;
    QTest::newRow("scale 1.75") << QStringList{u"QT_SCALE_FACTOR=1.75"_s} << QString() << 1.75 << false;
    QTest::newRow("scale 2")    << QStringList{u"QT_SCALE_FACTOR=2"_s}    << QString() << 2.0  << false;
    QTest::newRow("font dpi 144") << QStringList{u"QT_FONT_DPI=144"_s}    << QString() << 1.5  << false;
    QTest::newRow("Xft.dpi 120")  << QStringList{}                        << u"120"_s  << 1.25 << false;
    QTest::newRow("dark theme")   << darkTheme << QString() << 1.0 << true;
    QTest::newRow("dark theme, scale 1.5") << darkTheme + QStringList{u"QT_SCALE_FACTOR=1.5"_s} << QString()
                                           << 1.5 << true;
}

// The About picture and the three in the strip, each a sharp block per pixel on a light ground;
// the labels in the theme's own colours.
void tst_Looks::pictures()
{
    QFETCH(QStringList, environment);
    QFETCH(QString, xftDpi);
    QFETCH(double, scale);
    QFETCH(bool, dark);
    const QString noTheme = dark ? missingGtkThemePlugin() : QString();
    QVERIFY2(noTheme.isEmpty(), qPrintable(noTheme));
    m_server.emplace();
    const QString problem = m_server->start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    if (!xftDpi.isEmpty()) {
        QProcess xprop;
        QProcessEnvironment env = userEnvironment();
        env.insert(u"DISPLAY"_s, m_server->display());
        xprop.setProcessEnvironment(env);
        xprop.start(u"xprop"_s, { u"-root"_s, u"-f"_s, u"RESOURCE_MANAGER"_s, u"8s"_s, u"-set"_s,
                                  u"RESOURCE_MANAGER"_s, u"Xft.dpi:\t"_s + xftDpi + u'\n' });
        QVERIFY(xprop.waitForFinished(5000) && xprop.exitCode() == 0);
    }

    QTemporaryDir runtime;
    QProcessEnvironment env = userEnvironment();
    env.insert(u"DISPLAY"_s, m_server->display());
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    for (const QString &setting : environment)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    m_program.emplace(*m_server);
    QVERIFY(m_program->start(env));

    // While About is up: its picture. It lies 16, 24 pixels into its window.
    const QImage icon = sourceOf(u"icon.xpm"_s);
    QVERIFY2(!m_program->window(kAboutCaption).isEmpty(), qPrintable(m_program->why()));
    const QRect about = windowCalled(kAboutCaption);
    const QPoint iconAt = about.topLeft() + scaled(QRect(16, 24, 0, 0), scale).topLeft();
    QImage shot = settledScreen();
    std::optional<Found> found = findSharpPicture(shot, QRect(iconAt - QPoint(2, 2), QSize(5, 5)), icon, scale);
    QVERIFY2(found, qPrintable(u"no sharp About picture near %1, %2"_s.arg(iconAt.x()).arg(iconAt.y())));
    QVERIFY2(isLight(found->ground), qPrintable(hex(found->ground)));
    const Colours credit = coloursOf(shot.copy(scaled(QRect(56, 32, 281, 17), scale).translated(about.topLeft())));
    QCOMPARE(isDark(credit.ground), dark);
    if (dark)
        QVERIFY2(credit.lightest >= 192, "About's credit line is not drawn light");
    else
        QCOMPARE(hex(credit.ground), hex(found->ground));

    // OK closes it; then the strip: the door at its left edge, just below the menu bar.
    m_server->keyIn(m_server->windowCalled(kAboutCaption), u"Return"_s);
    QVERIFY(m_program->windowGone(kAboutCaption));
    const QRect main = windowCalled(kMainCaption);
    QVERIFY(!main.isEmpty());
    const QImage door = sourceOf(u"exit.xpm"_s);
    shot = settledScreen();
    found = findSharpPicture(shot, QRect(main.left() - 1, main.top(), 3, qRound(40 * scale)), door, scale);
    QVERIFY2(found, "no sharp door picture below the menu bar");
    const QPoint strip = found->at;
    QVERIFY2(isLight(found->ground), qPrintable(hex(found->ground)));
    const QRgb stripGround = found->ground;
    // The drop-down's right edge lies under the question mark's first column.
    struct Other { QString file; int left, firstColumn; };
    for (const Other &other : { Other{ u"book.xpm"_s, 32, 0 }, Other{ u"question.xpm"_s, 192, 1 } }) {
        const QString &file = other.file;
        const QPoint at = strip + QPoint(qRound(other.left * scale), 0);
        found = findSharpPicture(shot, QRect(at - QPoint(1, 1), QSize(3, 3)), sourceOf(file), scale, other.firstColumn);
        QVERIFY2(found, qPrintable(u"no sharp %1 at %2, %3"_s.arg(file).arg(at.x()).arg(at.y())));
        QCOMPARE(hex(found->ground), hex(stripGround));
    }
    // The strip between the book and the drop-down is all ground.
    const QRect between = scaled(QRect(64, 0, 32, 33), scale).adjusted(1, 0, -1, -1).translated(strip);
    const Colours gap = coloursOf(shot.copy(between));
    QVERIFY(gap.plain);
    QCOMPARE(hex(gap.ground), hex(stripGround));
    // The system's name in the theme's colours: light on dark under a dark theme.
    const Colours name = coloursOf(shot.copy(scaled(QRect(24, 40, 177, 33), scale).translated(strip)));
    QCOMPARE(isDark(name.ground), dark);
    if (dark)
        QVERIFY2(name.lightest >= 192, "the system's name is not drawn light");
}

QTEST_GUILESS_MAIN(tst_Looks)
#include "tst_looks.moc"
