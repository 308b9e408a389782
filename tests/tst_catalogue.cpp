// The title catalogue as a program without widgets reads it: the titles the window offers, in
// its order, and each key's document, exactly.
#include "catalogue.h"
#include "tables.h"

#include <QTest>

class tst_Catalogue : public QObject
{
    Q_OBJECT
private slots:
    void offersWhatTheListsOffer();
    void commandLineOfExactKey_data();
    void commandLineOfExactKey();
};

void tst_Catalogue::offersWhatTheListsOffer()
{
    QStringList expected;
    for (const expected::Offered &title : expected::offeredTitles())
        expected << title.system + QLatin1Char('|') + title.key;
    QStringList offered;
    for (const OfferedTitle &title : offeredTitles())
        offered << title.system + QLatin1Char('|') + title.key;
    QCOMPARE(offered, expected);
    QCOMPARE(offered.size(), 45);
}

void tst_Catalogue::commandLineOfExactKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("DOS Doom")             << "Doom"           << R"(notepad.exe c:\hintro\doom.txt)";
    QTest::newRow("32X Doom, with space") << "Doom "          << R"(notepad.exe c:\hintro\doom32x.txt)";
    QTest::newRow("in no list")           << "Sim Ant"        << R"(notepad.exe c:\hintro\simant.txt)";
    QTest::newRow("case counts")          << "doom"           << "";
    QTest::newRow("the start of a key")   << "Doom II"        << "";
    QTest::newRow("nothing selected")     << ""               << "";
    QTest::newRow("write.exe")            << "Secret of Monkey Island, The" << R"(write.exe c:\hintro\monkey.wri)";
}

void tst_Catalogue::commandLineOfExactKey()
{
    QFETCH(QString, key);
    QFETCH(QString, commandLine);
    QCOMPARE(commandLineOf(key), commandLine);
    QCOMPARE(vocabularyCommandLine(), QStringLiteral(R"(notepad.exe c:\hintro\vocab.txt)"));
}

QTEST_GUILESS_MAIN(tst_Catalogue)
#include "tst_catalogue.moc"
