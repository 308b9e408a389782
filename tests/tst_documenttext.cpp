// The documents' text as the search reads it: encodings, line ends, Write documents, and files that are no documents.
#include "documenttext.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/time.h>

class tst_DocumentText : public QObject
{
    Q_OBJECT
private slots:
    void linesAsTheEditorsWroteThem_data();
    void linesAsTheEditorsWroteThem();
    void whatIsNoDocument_data();
    void whatIsNoDocument();
    void readAgainOnlyWhenChanged();

private:
    QByteArray write(const QString &name, const QByteArray &bytes);
    QTemporaryDir m_dir;
};

// The lines as they are, each ended by "|": what the cache keeps is what it was given.
static QByteArray joined(const QByteArray &bytes)
{
    const QStringList lines = documentLines(bytes);
    return (lines.join(u'|') + u'|').toUtf8();
}

// A Windows Write document: the header, TEXT, then formatting that is no text.
static QByteArray writeDocument(const QByteArray &text, quint16 kind = 0xbe31)
{
    QByteArray header(128, '\0');
    header[0] = char(kind & 0xff);
    header[1] = char(kind >> 8);
    header[4] = char(0x00);
    header[5] = char(0xab);
    const quint32 end = quint32(128 + text.size());
    for (int i = 0; i < 4; ++i)
        header[14 + i] = char(end >> (8 * i) & 0xff);
    return header + text + QByteArray("\x01\x02 bold Times New Roman \x80\xff");
}

QByteArray tst_DocumentText::write(const QString &name, const QByteArray &bytes)
{
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    return QFile::encodeName(file.fileName());
}

void tst_DocumentText::linesAsTheEditorsWroteThem_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("UTF-8")                 << QByteArray("S\xc3\xb6nic\nwarp zone\n") << QStringList{ u"Sönic"_qs, u"warp zone"_qs };
    QTest::newRow("Windows-1252")          << QByteArray("S\xf6nic \x93quoted\x94 \x80\n") << QStringList{ u"Sönic “quoted” €"_qs };
    QTest::newRow("one bad byte: all 1252") << QByteArray("\xc3\xb6 and \xe9") << QStringList{ u"Ã¶ and é"_qs };
    QTest::newRow("CR LF, last line open") << QByteArray("one\r\ntwo\r\nthree") << QStringList{ u"one"_qs, u"two"_qs, u"three"_qs };
    QTest::newRow("CR alone")              << QByteArray("one\rtwo\r") << QStringList{ u"one"_qs, u"two"_qs };
    QTest::newRow("empty lines kept")      << QByteArray("a\r\n\r\nb\r\n") << QStringList{ u"a"_qs, u""_qs, u"b"_qs };
    QTest::newRow("^Z ends the text")      << QByteArray("last line\r\n\x1a\x1a junk") << QStringList{ u"last line"_qs };
    QTest::newRow("Write document")        << writeDocument("Monkey \x96 grog\r\nthird\r\n") << QStringList{ u"Monkey – grog"_qs, u"third"_qs };
    QTest::newRow("Write with objects")    << writeDocument("insult\r\n", 0xbe32) << QStringList{ u"insult"_qs };
    QTest::newRow("no Write header: text") << QByteArray("\x31\xbe plain") << QStringList{ u"1¾ plain"_qs };
    QTest::newRow("empty")                 << QByteArray() << QStringList{};
}

// What a DOS or Windows editor left, read as the user would see it in the viewer.
void tst_DocumentText::linesAsTheEditorsWroteThem()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(documentLines(bytes), lines);
    const DocumentBytes read = readDocumentBytes(write(QStringLiteral("doc.txt"), bytes));
    QCOMPARE(read.why, QString());
    QCOMPARE(documentLines(read.bytes), lines);
}

void tst_DocumentText::whatIsNoDocument_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("a fifo")             << "fifo"    << "not a regular file";
    QTest::newRow("a folder")           << "folder"  << "not a regular file";
    QTest::newRow("a device")           << "device"  << "not a regular file";
    QTest::newRow("over the limit")     << "large"   << "larger than 4194304 bytes";
    QTest::newRow("gone")               << "gone"    << "No such file or directory";
}

// Nothing that is no regular file of at most 4 MiB is read, and nothing waits: a fifo with no
// writer would hold a plain open for ever.
void tst_DocumentText::whatIsNoDocument()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    QByteArray path = QFile::encodeName(m_dir.filePath(kind));
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(m_dir.filePath(kind)));
    else if (kind == QLatin1String("device"))
        path = "/dev/zero";
    else if (kind == QLatin1String("large"))
        path = write(kind, QByteArray(kLargestDocument + 1, 'x'));
    QElapsedTimer clock;
    clock.start();
    const DocumentBytes read = readDocumentBytes(path);
    QVERIFY2(clock.elapsed() < 1000, "reading waited");
    QCOMPARE(read.why, why);
    QVERIFY(read.bytes.isEmpty());
    DocumentTexts texts(joined);
    QCOMPARE(texts.foldedText(path), QByteArray());
}

// Each document is read once; again only after its size or modification time changed, and one
// that went has no lines.
void tst_DocumentText::readAgainOnlyWhenChanged()
{
    const QByteArray path = write(QStringLiteral("doom.txt"), "iddqd\n");
    DocumentTexts texts(joined);
    QCOMPARE(texts.foldedText(path), "iddqd|");
    QCOMPARE(texts.foldedText(path), "iddqd|");
    QCOMPARE(texts.reads(), 1);

    write(QStringLiteral("doom.txt"), "idkfa\n");          // the same size: the time tells
    const timeval later[2] = { { 2000000000, 0 }, { 2000000000, 0 } };
    QCOMPARE(::utimes(path.constData(), later), 0);
    QCOMPARE(texts.foldedText(path), "idkfa|");
    QCOMPARE(texts.reads(), 2);

    write(QStringLiteral("doom.txt"), "idkfa and idclip\n");
    QCOMPARE(::utimes(path.constData(), later), 0);        // the same time: the size tells
    QCOMPARE(texts.foldedText(path), "idkfa and idclip|");
    QCOMPARE(texts.reads(), 3);
    QCOMPARE(DocumentTexts::lineOf(path, 0), u"idkfa and idclip"_qs);

    QVERIFY(QFile::remove(QFile::decodeName(path)));
    QCOMPARE(texts.foldedText(path), QByteArray());
    QCOMPARE(DocumentTexts::lineOf(path, 0), QString());
}

QTEST_GUILESS_MAIN(tst_DocumentText)
#include "tst_documenttext.moc"
