// Opening documents from the main window: which command line each title and trigger hands over.
#include "catalogue.h"
#include "mainform.h"
#include "startprogram.h"
#include "support.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {
// Shows a system's titles: "mnu..." is a Select menu item, any other text a drop-down entry,
// and "" keeps the titles the window loads with.
void showSource(Mainform &form, const QString &source)
{
    if (source.startsWith(QLatin1String("mnu")))
        chooseMenuItem(form, qPrintable(source));
    else if (!source.isEmpty())
        pick(child<QComboBox>(form, "Combo1"), source);
}

QListWidget *titleList(Mainform &form)
{
    return child<QListWidget>(form, "ListGames");
}

void pressOk(Mainform &form)
{
    QTest::mouseClick(child<QPushButton>(form, "Command1"), Qt::LeftButton);
}

const QString kVocabulary = QStringLiteral(R"(notepad.exe c:\hintro\vocab.txt)");
}

class tst_Documents : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ignorePlatformLimits(); }
    void cleanup() { unloadAllForms(); }

    void openSelectedTitle_data();
    void openSelectedTitle();
    void singleClickOnlySelects();
    void enterOpensNothing();
    void nothingSelectedOpensNothing_data();
    void nothingSelectedOpensNothing();
    void doubleClickBelowTheEntriesOpensTheSelection();
    void vocabularyWhateverIsSelected_data();
    void vocabularyWhateverIsSelected();
    void everyListedTitleOpensItsOwnDocument();
    void documentTable_data();
    void documentTable();
};

void tst_Documents::openSelectedTitle_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("title");
    QTest::newRow("DOS Doom")                   << "mnuSelectDos" << "Doom" ;
    QTest::newRow("32X Doom, with space")       << "mnuSelect32X" << "Doom ";
    QTest::newRow("32X Doom, from drop-down")   << "Sega 32X"     << "Doom ";
    QTest::newRow("Doom II, not Doom")          << "DOS"          << "Doom II, Hell on Earth";
    QTest::newRow("Sega CD Ecco")               << "mnuSelectCD"  << "Ecco the Dolphin" ;
    QTest::newRow("Genesis Ecco, with space")   << "mnuSelectGen" << "Ecco the Dolphin ";
    QTest::newRow("Genesis Mortal Kombat")      << ""             << "Mortal Kombat"    ;
    QTest::newRow("Sega CD Mortal Kombat, with space") << "Sega CD" << "Mortal Kombat " ;
    QTest::newRow("Monkey Island, with write.exe") << "mnuSelectCD" << "Secret of Monkey Island, The";
    QTest::newRow("Hang_on.txt, case kept")     << ""             << "Super Hang On"    ;
    QTest::newRow("Sonic the Hedgehog")         << ""             << "Sonic the Hedgehog"    ;
    QTest::newRow("Sonic the Hedgehog II")      << ""             << "Sonic the Hedgehog II" ;
    QTest::newRow("Sonic the Hedgehog III")     << ""             << "Sonic the Hedgehog III";
    QTest::newRow("Windows Solitaire")          << "mnuSelectWin" << "Solitaire"        ;
}

// A double-click and the button open the same document; each press starts a viewer of its own.
void tst_Documents::openSelectedTitle()
{
    QFETCH(QString, source);
    QFETCH(QString, title);
    const QString commandLine = expected::commandLineOf(title);     // the table's row for it
    QVERIFY(!commandLine.isEmpty());
    StartRecorder started;
    auto *form = loadForm<Mainform>();
    showSource(*form, source);

    doubleClickEntry(titleList(*form), title);
    QCOMPARE(started.commandLines(), QStringList{ commandLine });
    pressOk(*form);
    QCOMPARE(started.commandLines(), (QStringList{ commandLine, commandLine }));
    QCOMPARE(started.windowStyles(), (QList<int>{ 1, 1 }));   // a normal, activated window
}

void tst_Documents::singleClickOnlySelects()
{
    StartRecorder started;
    auto *form = loadForm<Mainform>();
    showSource(*form, QStringLiteral("mnuSelectDos"));
    clickEntry(titleList(*form), QStringLiteral("Doom"));
    QCOMPARE(started.commandLines(), QStringList());
    QCOMPARE(selectedTextOf(titleList(*form)), QStringLiteral("Doom"));

    pressOk(*form);
    pressOk(*form);
    const QString doom = QStringLiteral(R"(notepad.exe c:\hintro\doom.txt)");
    QCOMPARE(started.commandLines(), (QStringList{ doom, doom }));
}

// Command1 is never the default button, and the list has no action for Enter.
void tst_Documents::enterOpensNothing()
{
    StartRecorder started;
    auto *form = loadForm<Mainform>();
    clickEntry(titleList(*form), QStringLiteral("Golden Axe"));
    QTRY_VERIFY(titleList(*form)->hasFocus());
    QTest::keyClick(titleList(*form), Qt::Key_Return);
    QTest::keyClick(titleList(*form), Qt::Key_Enter);
    QCOMPARE(started.commandLines(), QStringList());
    QCOMPARE(selectedTextOf(titleList(*form)), QStringLiteral("Golden Axe"));
}

void tst_Documents::nothingSelectedOpensNothing_data()
{
    QTest::addColumn<QString>("selectFirst");      // "" selects nothing before the refill
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("roomBelow");           // the entries leave empty area to double-click
    QTest::newRow("just loaded")               << ""           << ""             << false;
    QTest::newRow("refilled by the menu")      << "Golden Axe" << "mnuSelectDos" << true;
    QTest::newRow("refilled by the drop-down") << "Golden Axe" << "Sega 32X"     << true;
    QTest::newRow("same system again")         << "Golden Axe" << "mnuSelectGen" << false;
}

void tst_Documents::nothingSelectedOpensNothing()
{
    QFETCH(QString, selectFirst);
    QFETCH(QString, source);
    QFETCH(bool, roomBelow);
    StartRecorder started;
    auto *form = loadForm<Mainform>();
    if (!selectFirst.isEmpty())
        clickEntry(titleList(*form), selectFirst);
    showSource(*form, source);
    QCOMPARE(selectedTextOf(titleList(*form)), QString());

    pressOk(*form);
    if (roomBelow)
        QTest::mouseDClick(titleList(*form)->viewport(), Qt::LeftButton, {}, emptyAreaOf(titleList(*form)));
    QCOMPARE(started.commandLines(), QStringList());
}

// The list's double-click counts on its empty area too, and opens what is selected.
void tst_Documents::doubleClickBelowTheEntriesOpensTheSelection()
{
    StartRecorder started;
    auto *form = loadForm<Mainform>();
    showSource(*form, QStringLiteral("mnuSelectDos"));
    clickEntry(titleList(*form), QStringLiteral("Doom"));
    const QPoint below = emptyAreaOf(titleList(*form));
    QTest::mouseClick(titleList(*form)->viewport(), Qt::LeftButton, {}, below);
    QTest::mouseDClick(titleList(*form)->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(started.commandLines(), QStringList{ R"(notepad.exe c:\hintro\doom.txt)" });
}

void tst_Documents::vocabularyWhateverIsSelected_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("title");            // "" selects nothing
    QTest::newRow("nothing selected")   << ""             << "";
    QTest::newRow("Doom selected")      << "mnuSelectDos" << "Doom";
    QTest::newRow("Monkey Island selected") << "mnuSelectCD" << "Secret of Monkey Island, The";
}

void tst_Documents::vocabularyWhateverIsSelected()
{
    QFETCH(QString, source);
    QFETCH(QString, title);
    StartRecorder started;
    auto *form = loadForm<Mainform>();
    showSource(*form, source);
    if (!title.isEmpty())
        clickEntry(titleList(*form), title);

    QTest::mouseClick(child<QLabel>(*form, "Image3"), Qt::LeftButton);
    QCOMPARE(started.commandLines(), QStringList{ kVocabulary });
    QCOMPARE(started.windowStyles(), QList<int>{ 1 });
    QCOMPARE(selectedTextOf(titleList(*form)), title);
}

// Every title any menu item or drop-down entry lists opens exactly one document, a path in
// the document folder that no other title opens, also when letter case is ignored (the drive
// is matched without regard to case). A title on two sources opens the same document from both.
void tst_Documents::everyListedTitleOpensItsOwnDocument()
{
    StartRecorder started;
    auto *form = loadForm<Mainform>();
    QStringList sources = { "mnuSelectGen", "mnuSelectCD", "mnuSelect32X", "mnuSelectDos", "mnuSelectWin" };
    sources += entriesOf(child<QComboBox>(*form, "Combo1"));

    static const QRegularExpression form83(QStringLiteral(R"(^(notepad|write)\.exe c:\\hintro\\\w{1,8}\.(txt|wri)$)"));
    QHash<QString, QString> lineOfTitle;
    QHash<QString, QString> titleOfLine;           // by the line in lower case
    for (const QString &source : std::as_const(sources)) {
        showSource(*form, source);
        const QStringList titles = entriesOf(titleList(*form));
        QVERIFY2(!titles.isEmpty(), qPrintable(source));
        for (const QString &title : titles) {
            const qsizetype before = started.commandLines().size();
            clickEntry(titleList(*form), title);
            pressOk(*form);
            QVERIFY2(started.commandLines().size() == before + 1,
                     qPrintable(QStringLiteral("%1: \"%2\" started %3").arg(source, title)
                                    .arg(started.commandLines().size() - before)));
            const QString line = started.commandLines().last();
            QVERIFY2(form83.match(line).hasMatch(), qPrintable(line));
            QCOMPARE(lineOfTitle.value(title, line), line);
            QCOMPARE(titleOfLine.value(line.toLower(), title), title);
            lineOfTitle.insert(title, line);
            titleOfLine.insert(line.toLower(), title);
        }
    }
}

// The whole document table, row by row, in its order: the program's table holds each row at
// its place. A title a list offers is opened as a user opens it, from the system that lists it.
// The nine rows no list offers cannot be reached from the window, and no list of the menu or
// the drop-down shows them.
void tst_Documents::documentTable_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("source");           // "" where no list offers the title
    QTest::addColumn<int>("row");
    for (const expected::DocumentRow &row : expected::documents) {
        const QString name = QStringLiteral("%1 %2").arg(row.row, 2).arg(QLatin1String(row.title));
        QTest::newRow(qPrintable(name.endsWith(u' ') ? name.trimmed() + u" (with space)"_s : name))
            << QString::fromLatin1(row.title) << QString::fromLatin1(row.commandLine) << QString::fromLatin1(row.listedBy)
            << row.row;
    }
}

void tst_Documents::documentTable()
{
    QFETCH(QString, title);
    QFETCH(QString, commandLine);
    QFETCH(QString, source);
    QFETCH(int, row);
    const std::span<const Document> table = documents();
    QCOMPARE(qsizetype(table.size()), qsizetype(std::size(expected::documents)));
    QCOMPARE(QString::fromLatin1(table[row - 1].title), title);
    QCOMPARE(::commandLineOf(table[row - 1]), commandLine);
    QCOMPARE(::commandLineOf(title), commandLine);
    if (!source.isEmpty()) {
        StartRecorder started;
        auto *form = loadForm<Mainform>();
        showSource(*form, source);
        clickEntry(titleList(*form), title);
        pressOk(*form);
        QCOMPARE(started.commandLines(), QStringList{ commandLine });
        return;
    }
    auto *form = loadForm<Mainform>();
    QStringList sources = { "mnuSelectGen", "mnuSelectCD", "mnuSelect32X", "mnuSelectDos", "mnuSelectWin" };
    sources += entriesOf(child<QComboBox>(*form, "Combo1"));
    for (const QString &shown : std::as_const(sources)) {
        showSource(*form, shown);
        QVERIFY2(!entriesOf(titleList(*form)).contains(title), qPrintable(shown + u" lists it"_s));
    }
}

QTEST_MAIN(tst_Documents)
#include "tst_documents.moc"
