// What the desktop's search finds for what a user types, and in which order, with the catalogue
// alone: no bus, no service. Titles are named by their result ids, "SYSTEM/KEY".
#include "catalogue.h"
#include "titlesearch.h"

#include <QTest>

// Checks TitleSearch by comparing the titles it returns, and their order, with ids written out in
// tables. Qt Test runs each _data method first to fill a table, then the method of the same name
// once for each row. Searches give positions in a catalogue, and the helpers below turn these into
// ids and back, so that rows stay readable. A new TitleSearch is built for each row, so no row
// depends on another. Three of the tables run against offeredTitles(); smallCatalogue builds a
// list of its own.
class tst_TitleSearch : public QObject
{
    Q_OBJECT
private slots:
    void found_data();
    void found();
    void smallCatalogue_data();
    void smallCatalogue();
    void narrowed_data();
    void narrowed();
    void wholeTitle_data();
    void wholeTitle();
};

namespace {
// Positions mean something only in the list that was searched, so a search over any list but
// offeredTitles() must pass that list here too. The order of the positions is kept, since rank is
// what the tests compare.
QStringList idsOf(const QList<qsizetype> &positions, const QList<OfferedTitle> &titles = offeredTitles())
{
    QStringList ids;
    for (qsizetype position : positions)
        ids << resultId(titles[position]);
    return ids;
}

QList<qsizetype> positionsOf(const QStringList &ids)
{
    QList<qsizetype> positions;
    for (const QString &id : ids) {
        const std::optional<qsizetype> position = titleOfResult(id, offeredTitles());
        // An unknown id is a mistake in a row, not a search result, so it ends the whole program.
        // QVERIFY could not stand here: it returns without a value, and this function must return
        // a list.
        if (!position)
            qFatal("no title has the id %s", qPrintable(id));
        positions << *position;
    }
    return positions;
}

// The documents installed: those of `ids`; it fails the test when asked of a title not found.
Presence installedOnly(const QStringList &ids, QList<qsizetype> *asked)
{
    // The ids are copied into the function, but `asked` is only pointed to and must outlive it.
    // The list is replaced at each call and stays as it was if no call comes; found() does the
    // comparing.
    return [ids, asked](const QList<qsizetype> &positions) {
        *asked = positions;
        QList<bool> present;
        for (qsizetype position : positions)
            present << ids.contains(resultId(offeredTitles()[position]));
        return present;
    };
}

// Length in these orders cannot be a count of characters: Sonic Spinball has 14 and stands before
// Sonic CD with 8. Counted in words, the list runs 2, 2, 3, 3, 4, 4.
const QStringList kSonics = { "Sega Genesis/Sonic Spinball", "Sega CD/Sonic CD", "Sega Genesis/Sonic and Knuckles",
                              "Sega Genesis/Sonic the Hedgehog", "Sega Genesis/Sonic the Hedgehog II",
                              "Sega Genesis/Sonic the Hedgehog III" };
const QStringList kHedgehogs = { "Sega Genesis/Sonic the Hedgehog", "Sega Genesis/Sonic the Hedgehog II",
                                 "Sega Genesis/Sonic the Hedgehog III" };
// The space that ends "Doom " belongs to the key. Ids are compared exactly, so it must stay.
const QStringList kDooms = { "Sega 32X/Doom ", "DOS/Doom", "DOS/Doom II, Hell on Earth" };
} // namespace

// first: the titles found, best first; where `count` is larger, only the first of them.
void tst_TitleSearch::found_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<int>("count");
    // With `count` left at -1, `first` is the complete result. A row gives a number when it lists
    // only the top of a longer result, and must give -1 itself when it wants only to name
    // installed titles.
    const auto row = [](const char *name, QStringList typed, QStringList first, int count = -1,
                        QStringList installed = {}) {
        // Values go in by the order of the columns above, not of the parameters. The cast matters:
        // the column is declared int, and size() is a wider type that Qt Test would reject.
        QTest::newRow(name) << typed << installed << first << (count < 0 ? int(first.size()) : count);
    };
    // Folded letters.
    row("accent dropped", { "sönic", "cd" }, { "Sega CD/Sonic CD" });
    row("accent as a mark of its own", { QStringLiteral(u"so\u0308nic"), "cd" }, { "Sega CD/Sonic CD" });
    row("full-width letters", { "ＤＯＯＭ" }, kDooms);
    row("capitals", { "DOOM" }, kDooms);
    // Z ends the range A to Z. This row fails if titles are folded only as far as Y, the next one
    // if typed words are; with four letters, no slip can hide it.
    row("a title's capital Z", { "ground", "zero" }, { "Sega CD/Ground Zero, Texas" });
    row("a capital Z typed", { "GROUND", "ZERO" }, { "Sega CD/Ground Zero, Texas" });
    row("capitals with accents", { "ÉCCO", "THE", "DOLPHIN" }, { "Sega Genesis/Ecco the Dolphin ", "Sega CD/Ecco the Dolphin" });
    // Words.
    row("apostrophe left out", { "krustys" }, { "Sega Genesis/Krusty's Super Fun House" });
    row("apostrophe typed", { "krusty's" }, { "Sega Genesis/Krusty's Super Fun House" });
    // Were the end of Krusty's a word "s", that title would match a whole word and lead this list,
    // ahead of titles with words that only begin with s.
    row("'s is no word of its own", { "s" },
        { "Windows/Solitaire", "Sega Genesis/Sonic Spinball", "Sega CD/Sewer Shark", "Sega CD/Sonic CD" }, 40);
    row("punctuation between words", { "blake", "stone", "aliens" }, { "DOS/Blake Stone, Aliens of Gold" });
    // Joined and split.
    row("joined across a hyphen", { "wolf", "3d" }, { "DOS/Wolfenstein 3-D" });
    row("joined across a space", { "doomii" }, { "DOS/Doom II, Hell on Earth" });
    // The term splits into 3 and d. Both are whole words in 3-D; in the second title, 3 begins the
    // system's 32X and d begins Doom.
    row("a term of two words", { "3-d" }, { "DOS/Wolfenstein 3-D", "Sega 32X/Doom " });
    row("split by a space", { "spider", "man" }, { "Sega CD/Spiderman vs. The Kingpin" });
    row("split by a hyphen", { "spider-man" }, { "Sega CD/Spiderman vs. The Kingpin" });
    // Joining works across a space, as "doomii" shows, but the comma in "II, Hell" keeps those two
    // words apart.
    row("never across a comma", { "iihell" }, {});
    // Numbers either way.
    row("digit for a numeral", { "doom", "2" }, { "DOS/Doom II, Hell on Earth" });
    row("digit for III", { "sonic", "3" }, { "Sega Genesis/Sonic the Hedgehog III" });
    row("digit at the end", { "streets of rage 2" }, { "Sega Genesis/Streets of Rage II" });
    row("numeral for a digit", { "ecco", "ii" }, { "Sega Genesis/Ecco 2: The Tides of Time" });
    row("a number no title has", { "sonic", "4" }, {});
    // The 3 of Wolfenstein 3-D can be read as iii, which begins with ii. A numeral has to match as
    // a whole number, so 2 does not find 3.
    row("a numeral's start is no number", { "wolf", "ii" }, {});
    // System names.
    row("system narrows", { "doom", "dos" }, { "DOS/Doom", "DOS/Doom II, Hell on Earth" });
    row("32X narrows", { "doom", "32x" }, { "Sega 32X/Doom " });
    row("system first", { "genesis", "ecco" }, { "Sega Genesis/Ecco the Dolphin ", "Sega Genesis/Ecco 2: The Tides of Time" });
    row("a system alone", { "genesis" }, { "Sega Genesis/Altered Beast", "Sega Genesis/Golden Axe" }, 22);
    row("the start of a system's word", { "win" }, { "Windows/Minesweeper", "Windows/Solitaire" });
    // One slip, from five letters.
    row("letter wrong", { "sonik" }, kSonics);
    row("first letter wrong", { "zonic" }, kSonics);
    row("neighbours swapped", { "hegdehog" }, kHedgehogs);
    row("neighbours swapped at the end", { "hedgehgo" }, kHedgehogs);
    row("letter missing", { "hedgeog" }, kHedgehogs);
    row("letter added", { "hedgehhog" }, kHedgehogs);
    // The typed word's length decides whether a slip is allowed: five letters here, though Doom
    // has four.
    row("five letters", { "dooom" }, kDooms);
    row("wrong in a system's word", { "genisis", "ecco" }, { "Sega Genesis/Ecco the Dolphin ", "Sega Genesis/Ecco 2: The Tides of Time" });
    row("no slip in four letters", { "sonc" }, {});
    row("no slip in four letters, either", { "doon" }, {});
    // Two steps are needed: soink to sonik by a swap, then sonik to sonic by a changed letter.
    row("two slips", { "soink", "cd" }, {});
    row("within a word finds nothing", { "onic" }, {});
    // Order: more words whole; a title that begins with what was typed; installed; own words
    // before its system's; shorter; the catalogue's.
    row("whole words first", { "son" },
        QStringList { "Sega Genesis/Chuck Rock II: Son of Chuck" } + kSonics);
    row("begins with what was typed first", { "super" },
        { "Sega Genesis/Super Hang On", "Sega Genesis/Super Thunder Blade", "Sega Genesis/Krusty's Super Fun House" });
    row("installed first", { "doom" }, { "DOS/Doom", "Sega 32X/Doom ", "DOS/Doom II, Hell on Earth" }, -1, { "DOS/Doom" });
    row("whole words before installed", { "son" },
        { "Sega Genesis/Chuck Rock II: Son of Chuck", "Sega CD/Sonic CD", "Sega Genesis/Sonic Spinball" }, 7,
        { "Sega CD/Sonic CD" });
    // Krusty's is installed and still comes last, which shows the rule at work. In the row "begins
    // with what was typed first", shorter titles first would give the same order.
    row("begins before installed", { "super" },
        { "Sega Genesis/Super Hang On", "Sega Genesis/Super Thunder Blade", "Sega Genesis/Krusty's Super Fun House" },
        -1, { "Sega Genesis/Krusty's Super Fun House" });
    row("installed among slips", { "sonik" },
        { "Sega Genesis/Sonic the Hedgehog III", "Sega Genesis/Sonic Spinball" }, 6, { "Sega Genesis/Sonic the Hedgehog III" });
    // The letter g also begins Genesis, so all 22 Genesis titles match, and Ground Zero, 7th Guest
    // and Blake Stone's Gold make 25. Altered Beast matches by its system alone; being installed
    // lifts it over 7th Guest, but not over titles that begin with g.
    row("installed before own words", { "g" },
        { "Sega Genesis/Golden Axe", "Sega Genesis/Golden Axe II", "Sega CD/Ground Zero, Texas", "Sega Genesis/Altered Beast",
          "DOS/7th Guest (CD)" }, 25, { "Sega Genesis/Altered Beast" });
    row("own words before the system's", { "g" },
        { "Sega Genesis/Golden Axe", "Sega Genesis/Golden Axe II", "Sega CD/Ground Zero, Texas", "DOS/7th Guest (CD)",
          "DOS/Blake Stone, Aliens of Gold", "Sega Genesis/Altered Beast" }, 25);
    row("shorter titles first", { "ecco" },
        { "Sega Genesis/Ecco the Dolphin ", "Sega CD/Ecco the Dolphin", "Sega Genesis/Ecco 2: The Tides of Time" });
    row("the catalogue's order", { "doom" }, kDooms);
    row("nothing typed", {}, {});
    // Punctuation alone leaves no word to look for, and so finds nothing, as an empty list does.
    row("only punctuation", { "-", "'" }, {});
}

void tst_TitleSearch::found()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, installed);
    QFETCH(QStringList, first);
    QFETCH(int, count);
    const TitleSearch search(offeredTitles());
    QList<qsizetype> asked;
    const QStringList found = idsOf(search.found(typed, installedOnly(installed, &asked)));
    // mid() stops at the end of a short result, so a missing title fails the comparison instead of
    // reading past the list. Where `first` is empty this line holds for any result, and the count
    // below does the checking.
    QCOMPARE(found.mid(0, first.size()), first);
    QCOMPARE(found.size(), count);
    // Presence is asked of the titles found, and only where there is an order to make.
    std::ranges::sort(asked);
    // With one title or none there is nothing to rank, so `asked` must still be empty. Both lists
    // are sorted because the order of asking is free.
    QList<qsizetype> all = found.size() > 1 ? positionsOf(found) : QList<qsizetype>();
    std::ranges::sort(all);
    QCOMPARE(asked, all);
    if (installed.isEmpty())                        // none installed ranks as all installed
        QCOMPARE(idsOf(search.found(typed)), found);
}

// Orders that the catalogue's titles do not show: small catalogues of "SYSTEM/KEY".
void tst_TitleSearch::smallCatalogue_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("found");
    // "sonic" begins Sonics exactly but reaches Sonik only by a slip. Length and list order both
    // favour Sonik Racer, so only the rule for exact matches can put the other first.
    const QStringList racers = { "Sega Genesis/Sonik Racer", "Sega Genesis/Sonics Racer II" };
    QTest::newRow("exact before slips, though longer and later") << racers << QStringList { "sonic" } << QStringList {}
        << QStringList { "Sega Genesis/Sonics Racer II", "Sega Genesis/Sonik Racer" };
    QTest::newRow("installed before exact") << racers << QStringList { "sonic" } << QStringList { "Sega Genesis/Sonik Racer" }
        << QStringList { "Sega Genesis/Sonik Racer", "Sega Genesis/Sonics Racer II" };
    QTest::newRow("begins with the first word typed") << QStringList { "Sega Genesis/Axe Golden", "Sega Genesis/Golden Axe" }
        << QStringList { "gold", "axe" } << QStringList {} << QStringList { "Sega Genesis/Golden Axe", "Sega Genesis/Axe Golden" };
    // "kit's" must act as the one word kits. Split into kit and s, it would also find "Kit,
    // Stunts", where s begins Stunts.
    const QStringList kits = { "DOS/Kit, Stunts", "DOS/Kit's Fun" };
    QTest::newRow("apostrophe in a word") << kits << QStringList { "kit's" } << QStringList {} << QStringList { "DOS/Kit's Fun" };
    QTest::newRow("typographic apostrophe") << kits << QStringList { QStringLiteral(u"kit\u2019s") } << QStringList {}
        << QStringList { "DOS/Kit's Fun" };
    QTest::newRow("apostrophe at a word's end") << kits << QStringList { "kit' s" } << QStringList {} << QStringList { "DOS/Kit, Stunts" };
    // Sonic Racer matches without a slip but needs its system's name for "genesis"; Sonik Genesis
    // has both words in its own title and goes first in spite of the slip.
    QTest::newRow("a slip before its system") << QStringList { "Sega Genesis/Sonic Racer", "Sega CD/Sonik Genesis" }
        << QStringList { "sonic", "genesis" } << QStringList {}
        << QStringList { "Sega CD/Sonik Genesis", "Sega Genesis/Sonic Racer" };
}

void tst_TitleSearch::smallCatalogue()
{
    QFETCH(QStringList, titles);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, installed);
    QFETCH(QStringList, found);
    QList<OfferedTitle> catalogue;
    // Only the first slash divides system from key, so a key may hold slashes of its own.
    for (const QString &id : titles)
        catalogue.append({ id.section(u'/', 0, 0), id.section(u'/', 1) });
    const TitleSearch search(catalogue);
    // `titles` and `catalogue` were filled in step, so a position fits both. installedOnly() would
    // not do here, as it looks positions up in offeredTitles().
    const auto present = [&](const QList<qsizetype> &positions) {
        QList<bool> found;
        for (qsizetype position : positions)
            found << installed.contains(titles[position]);
        return found;
    };
    QCOMPARE(idsOf(search.found(typed, present), catalogue), found);
}

void tst_TitleSearch::narrowed_data()
{
    QTest::addColumn<QStringList>("previous");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("narrowed") << QStringList { "Sega Genesis/Sonic Spinball", "Sega CD/Sonic CD" }
                              << QStringList { "sonic", "c" } << QStringList { "Sega CD/Sonic CD" };
    QTest::newRow("never widened") << QStringList { "DOS/Doom" } << QStringList { "do" } << QStringList { "DOS/Doom" };
    // An empty previous result is not final. Four letters allow no slip, so "sonc" finds nothing;
    // the fifth makes "sonci" one swap away from sonic, and titles outside `previous` must then
    // appear.
    QTest::newRow("a fifth letter finds a slip") << QStringList {} << QStringList { "sonci" } << kSonics;
    QTest::newRow("a slip kept to the previous words") << QStringList {} << QStringList { "sonci", "cd" }
                                                        << QStringList { "Sega CD/Sonic CD" };
}

void tst_TitleSearch::narrowed()
{
    QFETCH(QStringList, previous);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, found);
    const TitleSearch search(offeredTitles());
    QCOMPARE(idsOf(search.narrowed(positionsOf(previous), typed)), found);
}

void tst_TitleSearch::wholeTitle_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("whole");
    QTest::newRow("as listed") << "Sonic CD" << "Sega CD/Sonic CD" << true;
    QTest::newRow("other case and spaces") << "  SONIC   cd " << "Sega CD/Sonic CD" << true;
    QTest::newRow("key with its space") << "doom" << "Sega 32X/Doom " << true;
    QTest::newRow("numeral as a digit") << "doom 2 hell on earth" << "DOS/Doom II, Hell on Earth" << true;
    QTest::newRow("punctuation left out") << "krustys super fun house" << "Sega Genesis/Krusty's Super Fun House" << true;
    QTest::newRow("starts of its words") << "son cd" << "Sega CD/Sonic CD" << false;
    // The answer depends on the title asked about: "doom" is the whole of the 32X title above, but
    // only the first word of this one.
    QTest::newRow("the start of a longer title") << "doom" << "DOS/Doom II, Hell on Earth" << false;
    QTest::newRow("a slip") << "sonik cd" << "Sega CD/Sonic CD" << false;
    QTest::newRow("nothing") << "" << "DOS/Doom" << false;
}

void tst_TitleSearch::wholeTitle()
{
    QFETCH(QString, typed);
    QFETCH(QString, id);
    QFETCH(bool, whole);
    const TitleSearch search(offeredTitles());
    // The text goes in as a single entry, so splitting it into words is left to the search.
    // first() always has an element, because positionsOf() gives one position for one id or ends
    // the program.
    QCOMPARE(search.isWholeTitle({ typed }, positionsOf({ id }).first()), whole);
}

// This main makes a QCoreApplication, so the test runs without a display. The moc file is included
// below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(tst_TitleSearch)
#include "tst_titlesearch.moc"
