// Opening documents from the main window: which command line each title and trigger hands over.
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
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("DOS Doom")                   << "mnuSelectDos" << "Doom"  << R"(notepad.exe c:\hintro\doom.txt)";
    QTest::newRow("32X Doom, with space")       << "mnuSelect32X" << "Doom " << R"(notepad.exe c:\hintro\doom32x.txt)";
    QTest::newRow("32X Doom, from drop-down")   << "Sega 32X"     << "Doom " << R"(notepad.exe c:\hintro\doom32x.txt)";
    QTest::newRow("Doom II, not Doom")          << "DOS"          << "Doom II, Hell on Earth" << R"(notepad.exe c:\hintro\doom2.txt)";
    QTest::newRow("Sega CD Ecco")               << "mnuSelectCD"  << "Ecco the Dolphin"  << R"(notepad.exe c:\hintro\eccocd.txt)";
    QTest::newRow("Genesis Ecco, with space")   << "mnuSelectGen" << "Ecco the Dolphin " << R"(notepad.exe c:\hintro\ecco.txt)";
    QTest::newRow("Genesis Mortal Kombat")      << ""             << "Mortal Kombat"     << R"(notepad.exe c:\hintro\Mortal.txt)";
    QTest::newRow("Sega CD Mortal Kombat, with space") << "Sega CD" << "Mortal Kombat "  << R"(notepad.exe c:\hintro\mortalcd.txt)";
    QTest::newRow("Monkey Island, with write.exe") << "mnuSelectCD" << "Secret of Monkey Island, The" << R"(write.exe c:\hintro\monkey.wri)";
    QTest::newRow("Hang_on.txt, case kept")     << ""             << "Super Hang On"     << R"(notepad.exe c:\hintro\Hang_on.txt)";
    QTest::newRow("Sonic the Hedgehog")         << ""             << "Sonic the Hedgehog"     << R"(notepad.exe c:\hintro\sonic.txt)";
    QTest::newRow("Sonic the Hedgehog II")      << ""             << "Sonic the Hedgehog II"  << R"(notepad.exe c:\hintro\sonic2.txt)";
    QTest::newRow("Sonic the Hedgehog III")     << ""             << "Sonic the Hedgehog III" << R"(notepad.exe c:\hintro\sonic3.txt)";
    QTest::newRow("Windows Solitaire")          << "mnuSelectWin" << "Solitaire"         << R"(notepad.exe c:\hintro\solitare.txt)";
}

// A double-click and the button open the same document; each press starts a viewer of its own.
void tst_Documents::openSelectedTitle()
{
    QFETCH(QString, source);
    QFETCH(QString, title);
    QFETCH(QString, commandLine);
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

// The whole Document table, row by row, in its order: also the nine rows whose titles no list
// offers, which the user cannot reach, are put into the list to be opened as any other.
void tst_Documents::documentTable_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("commandLine");
    QTest::newRow(" 1 Secret of Monkey Island, The")  << u"Secret of Monkey Island, The"_s << uR"(write.exe c:\hintro\monkey.wri)"_s;
    QTest::newRow(" 2 Sonic the Hedgehog")            << u"Sonic the Hedgehog"_s           << uR"(notepad.exe c:\hintro\sonic.txt)"_s;
    QTest::newRow(" 3 Sonic the Hedgehog II")         << u"Sonic the Hedgehog II"_s        << uR"(notepad.exe c:\hintro\sonic2.txt)"_s;
    QTest::newRow(" 4 Sonic the Hedgehog III")        << u"Sonic the Hedgehog III"_s       << uR"(notepad.exe c:\hintro\sonic3.txt)"_s;
    QTest::newRow(" 5 Super Hang On")                 << u"Super Hang On"_s                << uR"(notepad.exe c:\hintro\Hang_on.txt)"_s;
    QTest::newRow(" 6 Super Thunder Blade")           << u"Super Thunder Blade"_s          << uR"(notepad.exe c:\hintro\Blade.txt)"_s;
    QTest::newRow(" 7 Golden Axe")                    << u"Golden Axe"_s                   << uR"(notepad.exe c:\hintro\gold_ax.txt)"_s;
    QTest::newRow(" 8 Golden Axe II")                 << u"Golden Axe II"_s                << uR"(notepad.exe c:\hintro\gold_ax2.txt)"_s;
    QTest::newRow(" 9 Mortal Kombat")                 << u"Mortal Kombat"_s                << uR"(notepad.exe c:\hintro\Mortal.txt)"_s;
    QTest::newRow("10 Mortal Kombat II")              << u"Mortal Kombat II"_s             << uR"(notepad.exe c:\hintro\mortal2.txt)"_s;
    QTest::newRow("11 Jurassic Park")                 << u"Jurassic Park"_s                << uR"(notepad.exe c:\hintro\jurassic.txt)"_s;
    QTest::newRow("12 NHL Hockey")                    << u"NHL Hockey"_s                   << uR"(notepad.exe c:\hintro\Hockey.txt)"_s;
    QTest::newRow("13 Altered Beast")                 << u"Altered Beast"_s                << uR"(notepad.exe c:\hintro\altered.txt)"_s;
    QTest::newRow("14 Spiderman vs. The Kingpin")     << u"Spiderman vs. The Kingpin"_s    << uR"(notepad.exe c:\hintro\spider.txt)"_s;
    QTest::newRow("15 Myst (CD)")                     << u"Myst (CD)"_s                    << uR"(notepad.exe c:\hintro\myst.txt)"_s;
    QTest::newRow("16 7th Guest (CD)")                << u"7th Guest (CD)"_s               << uR"(notepad.exe c:\hintro\7guest.txt)"_s;
    QTest::newRow("17 Doom")                          << u"Doom"_s                         << uR"(notepad.exe c:\hintro\doom.txt)"_s;
    QTest::newRow("18 Doom II, Hell on Earth")        << u"Doom II, Hell on Earth"_s       << uR"(notepad.exe c:\hintro\doom2.txt)"_s;
    QTest::newRow("19 Sonic CD")                      << u"Sonic CD"_s                     << uR"(notepad.exe c:\hintro\cdsonic.txt)"_s;
    QTest::newRow("20 Ground Zero, Texas")            << u"Ground Zero, Texas"_s           << uR"(notepad.exe c:\hintro\texas.txt)"_s;
    QTest::newRow("21 Sewer Shark")                   << u"Sewer Shark"_s                  << uR"(notepad.exe c:\hintro\sewer.txt)"_s;
    QTest::newRow("22 Night Trap")                    << u"Night Trap"_s                   << uR"(notepad.exe c:\hintro\Nitetrap.txt)"_s;
    QTest::newRow("23 Ecco the Dolphin")              << u"Ecco the Dolphin"_s             << uR"(notepad.exe c:\hintro\eccocd.txt)"_s;
    QTest::newRow("24 Black Hole Assault")            << u"Black Hole Assault"_s           << uR"(notepad.exe c:\hintro\assault.txt)"_s;
    QTest::newRow("25 Doom (with space)")             << u"Doom "_s                        << uR"(notepad.exe c:\hintro\doom32x.txt)"_s;
    QTest::newRow("26 Cosmic Carnage")                << u"Cosmic Carnage"_s               << uR"(notepad.exe c:\hintro\cosmic.txt)"_s;
    QTest::newRow("27 Sonic and Knuckles")            << u"Sonic and Knuckles"_s           << uR"(notepad.exe c:\hintro\knuckles.txt)"_s;
    QTest::newRow("28 Beavis and Butthead")           << u"Beavis and Butthead"_s          << uR"(notepad.exe c:\hintro\beavis.txt)"_s;
    QTest::newRow("29 Streets of Rage II")            << u"Streets of Rage II"_s           << uR"(notepad.exe c:\hintro\street2.txt)"_s;
    QTest::newRow("30 Double Switch")                 << u"Double Switch"_s                << uR"(notepad.exe c:\hintro\switch.txt)"_s;
    QTest::newRow("31 Ecco the Dolphin (with space)") << u"Ecco the Dolphin "_s            << uR"(notepad.exe c:\hintro\ecco.txt)"_s;
    QTest::newRow("32 Mortal Kombat (with space)")    << u"Mortal Kombat "_s               << uR"(notepad.exe c:\hintro\mortalcd.txt)"_s;
    QTest::newRow("33 Streets of Rage")               << u"Streets of Rage"_s              << uR"(notepad.exe c:\hintro\street.txt)"_s;
    QTest::newRow("34 Ecco 2: The Tides of Time")     << u"Ecco 2: The Tides of Time"_s    << uR"(notepad.exe c:\hintro\ecco2.txt)"_s;
    QTest::newRow("35 Immortal, The")                 << u"Immortal, The"_s                << uR"(notepad.exe c:\hintro\immortal.txt)"_s;
    QTest::newRow("36 Chuck Rock II: Son of Chuck")   << u"Chuck Rock II: Son of Chuck"_s  << uR"(notepad.exe c:\hintro\chuck2.txt)"_s;
    QTest::newRow("37 Chakan, the Forever Man")       << u"Chakan, the Forever Man"_s      << uR"(notepad.exe c:\hintro\chakan.txt)"_s;
    QTest::newRow("38 Humans, The")                   << u"Humans, The"_s                  << uR"(notepad.exe c:\hintro\humans.txt)"_s;
    QTest::newRow("39 Cool Spot")                     << u"Cool Spot"_s                    << uR"(notepad.exe c:\hintro\coolspot.txt)"_s;
    QTest::newRow("40 Krusty's Super Fun House")      << u"Krusty's Super Fun House"_s     << uR"(notepad.exe c:\hintro\krusty.txt)"_s;
    QTest::newRow("41 Simpsons, The")                 << u"Simpsons, The"_s                << uR"(notepad.exe c:\hintro\simpsons.txt)"_s;
    QTest::newRow("42 Shadow of the Beast")           << u"Shadow of the Beast"_s          << uR"(notepad.exe c:\hintro\Beast.txt)"_s;
    QTest::newRow("43 Spear of Destiny")              << u"Spear of Destiny"_s             << uR"(notepad.exe c:\hintro\spear.txt)"_s;
    QTest::newRow("44 Wolfenstein 3-D")               << u"Wolfenstein 3-D"_s              << uR"(notepad.exe c:\hintro\wolf3d.txt)"_s;
    QTest::newRow("45 Prize Fighter")                 << u"Prize Fighter"_s                << uR"(notepad.exe c:\hintro\pfighter.txt)"_s;
    QTest::newRow("46 Blake Stone, Aliens of Gold")   << u"Blake Stone, Aliens of Gold"_s  << uR"(notepad.exe c:\hintro\Bstone.txt)"_s;
    QTest::newRow("47 Minesweeper")                   << u"Minesweeper"_s                  << uR"(notepad.exe c:\hintro\mineswep.txt)"_s;
    QTest::newRow("48 Solitaire")                     << u"Solitaire"_s                    << uR"(notepad.exe c:\hintro\solitare.txt)"_s;
    QTest::newRow("49 Sonic Spinball")                << u"Sonic Spinball"_s               << uR"(notepad.exe c:\hintro\spinball.txt)"_s;
    QTest::newRow("50 Brutal")                        << u"Brutal"_s                       << uR"(notepad.exe c:\hintro\Brutal.txt)"_s;
    QTest::newRow("51 Dracula")                       << u"Dracula"_s                      << uR"(notepad.exe c:\hintro\dracula.txt)"_s;
    QTest::newRow("52 Terminator")                    << u"Terminator"_s                   << uR"(notepad.exe c:\hintro\terminat.txt)"_s;
    QTest::newRow("53 Mansion of Hidden Souls")       << u"Mansion of Hidden Souls"_s      << uR"(notepad.exe c:\hintro\mansion.txt)"_s;
    QTest::newRow("54 Sim Ant")                       << u"Sim Ant"_s                      << uR"(notepad.exe c:\hintro\simant.txt)"_s;
}

void tst_Documents::documentTable()
{
    QFETCH(QString, title);
    QFETCH(QString, commandLine);
    StartRecorder started;
    auto *form = loadForm<Mainform>();
    auto *list = child<ListBox>(*form, "ListGames");
    if (list->findItems(title, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
        list->addEntry(title);
    clickEntry(titleList(*form), title);
    pressOk(*form);
    QCOMPARE(started.commandLines(), QStringList{ commandLine });
}

QTEST_MAIN(tst_Documents)
#include "tst_documents.moc"
