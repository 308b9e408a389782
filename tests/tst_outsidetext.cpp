// Outside text shown as text: the escaping function, and what the built program writes when a
// link target, an argument, DISPLAY or the drive folder holds controls, marks or bytes that are
// no UTF-8.
#include "outsidetext.h"
#include "support.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_OutsideText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ignorePlatformLimits(); }
    void fromBytes_data();
    void fromBytes();
    void fromText_data();
    void fromText();
};

void tst_OutsideText::fromBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain path")              << QByteArray("/home/ann/drive_c") << "/home/ann/drive_c";
    QTest::newRow("letters of any script")   << QByteArray("/home/zo\xc3\xab/\xe3\x83\x89\xe3\x82\xad") << u"/home/zoë/ドキ"_s;
    QTest::newRow("outside the BMP")         << QByteArray("a\xf0\x9f\x93\x96z") << u"a📖z"_s;
    QTest::newRow("spaces and quotes")       << QByteArray("my \"docs\" 'here'") << "my \"docs\" 'here'";
    QTest::newRow("empty")                   << QByteArray() << "";
    QTest::newRow("backslash")               << QByteArray(R"(a\b)") << R"(a\\b)";
    QTest::newRow("backslash before n")      << QByteArray(R"(a\n)") << R"(a\\n)";
    QTest::newRow("newline")                 << QByteArray("a\nhintro: forged") << R"(a\nhintro: forged)";
    QTest::newRow("named C0 controls")       << QByteArray("\a\b\t\n\v\f\r\x1b") << R"(\a\b\t\n\v\f\r\e)";
    QTest::newRow("other C0 controls")       << QByteArray("\x01\x1f", 2) << R"(\x01\x1f)";
    QTest::newRow("NUL")                     << QByteArray("a\0b", 3) << R"(a\x00b)";
    QTest::newRow("DEL")                     << QByteArray("a\x7f") << R"(a\x7f)";
    QTest::newRow("escape sequence")         << QByteArray("/x\x1b[8m\x1b]0;owned\a") << R"(/x\e[8m\e]0;owned\a)";
    QTest::newRow("C1 control, in UTF-8")    << QByteArray("a\xc2\x9b" "1m") << R"(a\u009b1m)";
    QTest::newRow("next line, in UTF-8")     << QByteArray("a\xc2\x85z") << R"(a\u0085z)";
    QTest::newRow("lone C1 byte")            << QByteArray("a\x9b" "1m") << R"(a\x9b1m)";
    QTest::newRow("Latin-1 name")            << QByteArray("caf\xe9") << R"(caf\xe9)";
    QTest::newRow("Latin-1 before ASCII")    << QByteArray("caf\xe9s") << R"(caf\xe9s)";
    QTest::newRow("overlong slash")          << QByteArray("\xc0\xaf") << R"(\xc0\xaf)";
    QTest::newRow("surrogate in UTF-8")      << QByteArray("\xed\xa0\x80") << R"(\xed\xa0\x80)";
    QTest::newRow("past U+10FFFF")           << QByteArray("\xf4\x90\x80\x80") << R"(\xf4\x90\x80\x80)";
    QTest::newRow("cut short at the end")    << QByteArray("ab\xe2\x80") << R"(ab\xe2\x80)";
    QTest::newRow("cut short, then text")    << QByteArray("\xe2\x80z") << R"(\xe2\x80z)";
    QTest::newRow("right-to-left override")  << QByteArray("txt.\xe2\x80\xae" "exe") << R"(txt.\u202eexe)";
    QTest::newRow("embeddings and pop")      << QByteArray("\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad") << R"(\u202a\u202b\u202c\u202d)";
    QTest::newRow("isolates")                << QByteArray("\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9") << R"(\u2066\u2067\u2068\u2069)";
    QTest::newRow("marks")                   << QByteArray("\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c") << R"(\u200e\u200f\u061c)";
    QTest::newRow("line and paragraph separators") << QByteArray("a\xe2\x80\xa8" "b\xe2\x80\xa9") << R"(a\u2028b\u2029)";
    QTest::newRow("neighbours of the marks") << QByteArray("\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xa5") << u"\u200d\u202f\u2065"_s;
}

void tst_OutsideText::fromBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(outsideText(bytes), shown);
}

void tst_OutsideText::fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain")            << u"doom.txt café"_s << u"doom.txt café"_s;
    QTest::newRow("controls")         << u"a\nb\u001b[0m\u009b"_s << R"(a\nb\e[0m\u009b)";
    QTest::newRow("override")         << u"a\u202eb"_s << R"(a\u202eb)";
    QTest::newRow("backslash")        << u"c:\\x"_s << R"(c:\\x)";
    QTest::newRow("lone surrogate")   << QString(QChar(0xd800)) + u"x"_s << R"(\ud800x)";
    QTest::newRow("surrogate pair")   << u"📖"_s << u"📖"_s;
}

void tst_OutsideText::fromText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(outsideText(text), shown);
}

QTEST_MAIN(tst_OutsideText)
#include "tst_outsidetext.moc"
