// The main window on a system without the Liberation fonts: the stand-in with Arial's widths serves.
#include "mainform.h"
#include "support.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// The system's own font configuration, less the Liberation families.
const char kWithoutLiberation[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont>
    <rejectfont>
      <pattern><patelt name="family"><string>Liberation Sans</string></patelt></pattern>
      <pattern><patelt name="family"><string>Liberation Sans Narrow</string></patelt></pattern>
    </rejectfont>
  </selectfont>
</fontconfig>
)";

// Qt lists a family from several foundries once for each, as "Nimbus Sans [urw]".
QString familyName(const QString &listed)
{
    const qsizetype bracket = listed.indexOf(u" ["_s);
    return bracket > 0 ? listed.left(bracket) : listed;
}

bool installed(const QString &family)
{
    const QStringList families = QFontDatabase::families();
    return std::ranges::any_of(families, [&](const QString &f) { return familyName(f) == family; });
}

// The part of the image that differs from its top-right pixel, the row's ground.
QImage inkOf(const QImage &row)
{
    const QRgb ground = row.pixel(row.width() - 1, 0);
    QRect ink;
    for (int y = 0; y < row.height(); ++y)
        for (int x = 0; x < row.width(); ++x)
            if (row.pixel(x, y) != ground)
                ink |= QRect(x, y, 1, 1);
    return row.copy(ink);
}

// The entry as the list draws it.
QImage rowOf(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty())
        qFatal("no entry %s", qPrintable(text));
    list->scrollToItem(found.first());
    return list->viewport()->grab(list->visualItemRect(found.first())).toImage();
}
}

class tst_StandInFonts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { unloadAllForms(); }

    void controlFonts_data();
    void controlFonts();
    void titlesWhole_data();
    void titlesWhole();
};

void tst_StandInFonts::initTestCase()
{
    ignorePlatformLimits();
    QVERIFY2(!installed(u"Liberation Sans"_s), "the font configuration did not hide Liberation Sans");
    QVERIFY2(installed(u"Nimbus Sans"_s), qPrintable(missingPackage(u"Nimbus Sans"_s, u"fonts-urw-base35"_s)));
}

void tst_StandInFonts::controlFonts_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("ListGames, Arial")         << u"ListGames"_s;
    QTest::newRow("Combo1, MS Sans Serif")    << u"Combo1"_s;
    QTest::newRow("lblSystem, MS Sans Serif") << u"lblSystem"_s;
}

// Nimbus Sans has Arial's widths; DejaVu Sans, also installed, is wider.
void tst_StandInFonts::controlFonts()
{
    QFETCH(QString, control);
    auto form = loadForm<Mainform>();
    const QFontInfo shown(child<QWidget>(*form, qPrintable(control))->font());
    QCOMPARE(familyName(shown.family()), u"Nimbus Sans"_s);
}

void tst_StandInFonts::titlesWhole_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("widest")      << u"Chuck Rock II: Son of Chuck"_s;
    QTest::newRow("next widest") << u"Krusty's Super Fun House"_s;
}

// Each title shows as the same list draws it where there is room to spare: not cut short.
void tst_StandInFonts::titlesWhole()
{
    QFETCH(QString, title);
    auto form = loadForm<Mainform>();
    auto *list = child<QListWidget>(*form, "ListGames");
    QListWidget roomy;
    roomy.setFont(list->font());
    roomy.resize(list->width() * 3, list->height());
    roomy.addItem(title);
    const QImage shown = inkOf(rowOf(list, title));
    const QImage whole = inkOf(rowOf(&roomy, title));
    QVERIFY2(shown == whole, qPrintable(u"%1 px of %2 shown"_s.arg(shown.width()).arg(whole.width())));
}

int main(int argc, char **argv)
{
    // Read once, when the application object first asks for fonts.
    QTemporaryDir folder;
    const QString config = folder.filePath(u"fonts.conf"_s);
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(kWithoutLiberation) < 0)
        qFatal("cannot write %s", qPrintable(config));
    file.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(config));
    QApplication app(argc, argv);
    tst_StandInFonts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_standinfonts.moc"
