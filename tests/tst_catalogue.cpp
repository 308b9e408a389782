// The title catalogue as a program without widgets reads it: the titles the window offers, in
// its order, and each key's document, exactly.
#include "catalogue.h"
#include "tables.h"

#include <QTest>

// Checks the catalogue's answers against expected values, with no window involved. The offered
// titles are flattened to one string each and compared as whole lists, so order counts as well as
// content. The look-up and folding slots get their rows from the _data slot of the same name,
// which Qt Test runs first, and no slot leaves state for another.
class tst_Catalogue : public QObject
{
    Q_OBJECT
private slots:
    void offersWhatTheListsOffer();
    void commandLineOfExactKey_data();
    void commandLineOfExactKey();
    void folding_data();
    void folding();
};

void tst_Catalogue::offersWhatTheListsOffer()
{
    QStringList expected;
    // The local list does not hide the namespace of the same name: before "::" only namespaces,
    // types and templates are looked up.
    for (const expected::Offered &title : expected::offeredTitles())
        expected << title.system + QLatin1Char('|') + title.key;
    QStringList offered;
    for (const OfferedTitle &title : offeredTitles())
        offered << title.system + QLatin1Char('|') + title.key;
    QCOMPARE(offered, expected);
    // The fixed count catches a title dropped from both tables at once, which the comparison above
    // would pass.
    QCOMPARE(offered.size(), 45);
}

void tst_Catalogue::commandLineOfExactKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("DOS Doom")             << "Doom"           << R"(notepad.exe c:\hintro\doom.txt)";
    // Only the trailing space tells this key from the DOS one; trimming keys anywhere would open
    // doom.txt here.
    QTest::newRow("32X Doom, with space") << "Doom "          << R"(notepad.exe c:\hintro\doom32x.txt)";
    QTest::newRow("in no list")           << "Sim Ant"        << R"(notepad.exe c:\hintro\simant.txt)";
    // An unknown key gives an empty command line; QCOMPARE treats a null QString as equal to "".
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

void tst_Catalogue::folding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caseFolded");
    QTest::addColumn<QString>("forgiven");
    QTest::newRow("A to Z") << "AZ az" << "az az" << "az az";
    QTest::newRow("as typed") << "Doom II, Hell on Earth" << "doom ii, hell on earth" << "doom ii, hell on earth";
    QTest::newRow("accent") << "Sönic" << "sönic" << "sonic";
    // Case folding lowers the ASCII C but leaves É, while the forgiving one lowers both and drops
    // the accent.
    QTest::newRow("capital with an accent") << "ÉCCO" << "Écco" << "ecco";
    QTest::newRow("accent as a mark of its own") << QStringLiteral(u"Sönic") << QStringLiteral(u"sönic") << "sonic";
    QTest::newRow("full-width letters") << "ＤＯＯＭ" << "ＤＯＯＭ" << "doom";
    QTest::newRow("ligature") << QStringLiteral(u"ﬁre") << QStringLiteral(u"ﬁre") << "fire";
    QTest::newRow("dotted capital I") << QStringLiteral(u"İ") << QStringLiteral(u"İ") << "i";
    QTest::newRow("Greek") << "ΣΟΝΙΚ" << "ΣΟΝΙΚ" << "σονικ";
    // Long texts are folded in pieces of 64: a letter of two UTF-16 units across a piece's end.
    const QString bold = QString(63, QChar(0xe9)) + QStringLiteral(u"\U0001D400");
    // The 63 é fill units 0 to 62, so the last letter's surrogates fall on units 63 and 64, either
    // side of the first piece's end. Splitting them would lose the final "a".
    QTest::newRow("a letter across a piece's end") << bold << bold << QString(63, u'e') + u'a';
    QTest::newRow("punctuation kept") << "Krusty's 3-D" << "krusty's 3-d" << "krusty's 3-d";
}

// --open's look-up ignores the case of ASCII letters and nothing else; the search also forgives
// accents and other forms of a letter.
void tst_Catalogue::folding()
{
    QFETCH(QString, text);
    QFETCH(QString, caseFolded);
    QFETCH(QString, forgiven);
    QCOMPARE(folded(text, Folding::Case), caseFolded);
    QCOMPARE(folded(text, Folding::Forgiving), forgiven);
}

QTEST_GUILESS_MAIN(tst_Catalogue)
#include "tst_catalogue.moc"
