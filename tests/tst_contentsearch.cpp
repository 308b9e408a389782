// Where typed words stand together in a document, and the one line a result shows for it.
#include "contentsearch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
QString lower(const QString &text)
{
    return text.toCaseFolded();
}

QList<QList<QByteArray>> asked(const QStringList &words)
{
    QList<QList<QByteArray>> all;
    for (const QString &word : words) {
        QList<QByteArray> spellings;
        for (const QString &spelling : word.split(u'|'))
            spellings.append(spelling.toUtf8());
        all.append(spellings);
    }
    return all;
}
} // namespace

class tst_ContentSearch : public QObject
{
    Q_OBJECT
private slots:
    void wordsTogether_data();
    void wordsTogether();
    void theClosestPlaceCounts();
    void shownLine_data();
    void shownLine();
    void documentsFound();
    void plainTextTheQuickWay_data();
    void plainTextTheQuickWay();
};

void tst_ContentSearch::wordsTogether_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("words");        // "2|ii": either spelling counts
    QTest::addColumn<int>("line");                 // of the first word found; -1: no hit
    QTest::addColumn<int>("spread");
    const QStringList level{ u"World 1-2"_qs, u"Take the pipe to the Warp Zone."_qs, u"Then go right."_qs };
    QTest::newRow("both on one line")            << level << QStringList{ u"warp"_qs, u"zone"_qs } << 1 << 0;
    QTest::newRow("in either order")             << level << QStringList{ u"zone"_qs, u"warp"_qs } << 1 << 0;
    QTest::newRow("word starts")                 << level << QStringList{ u"war"_qs, u"zo"_qs } << 1 << 0;
    QTest::newRow("inside a word: no")           << level << QStringList{ u"arp"_qs } << -1 << 0;
    QTest::newRow("on neighbouring lines")       << level << QStringList{ u"world"_qs, u"right"_qs } << 0 << 2;
    QTest::newRow("one word missing")            << level << QStringList{ u"warp"_qs, u"star"_qs } << -1 << 0;
    const QStringList far{ u"warp"_qs, u"a"_qs, u"b"_qs, u"zone"_qs };
    QTest::newRow("four lines apart: no")        << far << QStringList{ u"warp"_qs, u"zone"_qs } << -1 << 0;
    QTest::newRow("a numeral for a digit")       << QStringList{ u"Doom II cheats"_qs } << QStringList{ u"doom"_qs, u"2|ii"_qs } << 0 << 0;
    QTest::newRow("no word at all")              << level << QStringList{} << -1 << 0;
}

// Every word asked starts a word within three lines in a row; a word inside another is none.
void tst_ContentSearch::wordsTogether()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, words);
    QFETCH(int, line);
    QFETCH(int, spread);
    const QByteArray folded = foldedDocument(lines, lower);
    const std::optional<ContentHit> hit = contentHit(asked(words), folded);
    QCOMPARE(contentHit(asked(words), WordIndex(folded)), hit);     // the index finds the same
    QCOMPARE(hit.has_value(), line >= 0);
    if (!hit)
        return;
    QCOMPARE(hit->line, line);
    QCOMPARE(hit->spread, spread);
}

// Of several places, the one where the words stand closest, and of those the earliest.
void tst_ContentSearch::theClosestPlaceCounts()
{
    const QStringList lines{ u"chaos"_qs, u""_qs, u"emerald far from chaos"_qs, u"x"_qs, u"x"_qs, u"x"_qs,
                             u"the chaos emerald"_qs, u"a chaos emerald again"_qs };
    const QByteArray folded = foldedDocument(lines, lower);
    const std::optional<ContentHit> hit = contentHit(asked({ u"chaos"_qs, u"emerald"_qs }), folded);
    QCOMPARE(contentHit(asked({ u"chaos"_qs, u"emerald"_qs }), WordIndex(folded)), hit);
    QVERIFY(hit);
    QCOMPARE(hit->line, 6);
    QCOMPARE(hit->spread, 0);
    QCOMPARE(hit->offset, 4);
}

void tst_ContentSearch::shownLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short: whole") << u"Take the pipe to the Warp Zone."_qs << u"warp"_qs << u"Take the pipe to the Warp Zone."_qs;
    QTest::newRow("tabs and controls as spaces") << u"A\tB\x1b[31m warp"_qs << u"warp"_qs << u"A B [31m warp"_qs;
    const QString longLine = u"In the second level of the underground world there is a pipe that leads "
                             "to the warp zone where three pipes take you to worlds six seven and eight"_qs;
    QTest::newRow("long: around the word, cut at word ends") << longLine << u"warp"_qs
        << u"…leads to the warp zone where three pipes take you to worlds six…"_qs;
    QTest::newRow("long, word at the start") << longLine << u"second"_qs
        << u"In the second level of the underground world there is a pipe that…"_qs;
    QTest::newRow("long, word at the end") << longLine << u"eight"_qs
        << u"…warp zone where three pipes take you to worlds six seven and eight"_qs;
}

// One line of at most 70 characters around the first word found, no word cut in two.
void tst_ContentSearch::shownLine()
{
    QFETCH(QString, line);
    QFETCH(QString, word);
    QFETCH(QString, shown);
    const QString got = ::shownLine(line, word, lower);
    QCOMPARE(got, shown);
    QVERIFY(got.size() <= kShownLineLength);
}

// Over real files: the documents where the words stand together, closest first, each with the
// line it shows (the file's own text, not the folded one) and the whole line to copy.
void tst_ContentSearch::documentsFound()
{
    QTemporaryDir dir;
    const auto document = [&](const char *name, const QByteArray &text) {
        QFile file(dir.filePath(QLatin1String(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("cannot write %s", name);
        return QFile::encodeName(file.fileName());
    };
    const QList<QByteArray> documents{
        document("apart.txt", "Find the Chaos\r\nEmerald in the lake.\r\n"),
        document("none.txt", "Nothing of the kind.\r\n"),
        document("together.txt", "x\r\n\tThe \x93" "Chaos Emerald\x94 lies here.\r\n\x1a"),
        document("fifo.txt", ""),
    };
    QFile::remove(QFile::decodeName(documents.last()));
    QCOMPARE(::mkfifo(documents.last().constData(), 0600), 0);

    ContentSearch search(lower);
    const QStringList words{ u"chaos"_qs, u"emerald"_qs };
    const QList<ContentFound> found = search.find(words, documents);
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0].document, 2);
    QCOMPARE(found[0].hit.line, 1);
    QCOMPARE(found[1].document, 0);
    QCOMPARE(found[1].hit.spread, 1);
    const ContentSearch::Shown shown = search.shown(documents[2], found[0].hit, words);
    QCOMPARE(shown.line, u"The “Chaos Emerald” lies here."_qs);
    QCOMPARE(shown.whole, u"The “Chaos Emerald” lies here."_qs);

    QCOMPARE(search.find({ u"ch"_qs, u"em"_qs }, documents).size(), 0);   // words too short for the documents
    QCOMPARE(search.texts().reads(), 4);                                   // each read once

    // Indexed once the answer is out: the same found through the words, the texts let go.
    QVERIFY(search.indexPending());
    search.indexRead();
    QVERIFY(!search.indexPending());
    QCOMPARE(search.texts().size(), 0);
    QVERIFY(search.indexedSize() > 0);
    const QList<ContentFound> again = search.find(words, documents);
    QCOMPARE(again.size(), 2);
    QCOMPARE(again[0].document, found[0].document);
    QCOMPARE(again[0].hit, found[0].hit);
    QCOMPARE(again[1].hit, found[1].hit);
    QCOMPARE(search.texts().reads(), 4);
    // A document changed since is read again, and found by its new text.
    QFile changed(QFile::decodeName(documents[1]));
    QVERIFY(changed.open(QIODevice::WriteOnly));
    changed.write("The chaos emerald after all, and a longer line.\r\n");
    changed.close();
    const QList<ContentFound> changedFound = search.find(words, documents);
    QCOMPARE(changedFound.size(), 3);
    QCOMPARE(changedFound[0].document, 1);
    QVERIFY(search.indexPending());
}

void tst_ContentSearch::plainTextTheQuickWay_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("CR LF")                 << QByteArray("Warp Zone\r\nWORLD 1-2\r\n");
    QTest::newRow("CR alone, LF alone")    << QByteArray("a\rb\nc");
    QTest::newRow("empty lines")           << QByteArray("a\r\n\r\n\r\nb\r\n\r\n");
    QTest::newRow("^Z and after it")       << QByteArray("end\r\n\x1a\x1aJUNK");
    QTest::newRow("apostrophes")           << QByteArray("Krusty's 'quoted' rock'n'roll 'tis it'\n");
    QTest::newRow("controls")              << QByteArray("\tTAB\x1b[0m\x7f\n");
    QTest::newRow("every ASCII byte")      << [] { QByteArray all; for (int c = 1; c < 0x80; ++c) if (c != '\'' && c != 0x1a) all += char(c); return all + all; }();
    QTest::newRow("a space before CR LF")  << QByteArray("Warp  \r\nZone\r\n");
    QTest::newRow("nothing")               << QByteArray();
}

// ASCII text folded without lines and strings in between gives what the long way gives, but
// for a space that may end a line, which no word begins.
void tst_ContentSearch::plainTextTheQuickWay()
{
    QFETCH(QByteArray, bytes);
    const auto trimmed = [](const QByteArray &folded) {
        QList<QByteArray> lines = folded.split('\n');
        for (QByteArray &line : lines)
            while (line.endsWith(' '))
                line.chop(1);
        return lines;
    };
    const QByteArray quick = foldedDocumentBytes(bytes, lower);
    QCOMPARE(trimmed(quick), trimmed(foldedDocument(documentLines(bytes), lower)));
    QCOMPARE(quick.size() <= bytes.size() + 1, true);
}

QTEST_GUILESS_MAIN(tst_ContentSearch)
#include "tst_contentsearch.moc"
