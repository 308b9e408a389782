// Where the words a user typed stand together in a hint document, and the line shown for it.
#pragma once

#include "documenttext.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Words shorter than this find titles only: in the documents they would be everywhere.
inline constexpr int kShortestContentWord = 3;
// The words of one find may stand on one line or on this many lines in a row.
inline constexpr int kContentLines = 3;
// The line a result shows, at most this many characters.
inline constexpr int kShownLineLength = 70;

// A document's text as the content search compares it: each line folded as the title search
// folds words, in UTF-8, one line to a '\n'. About the size of the document itself.
QByteArray foldedDocument(const QStringList &lines, QString (*fold)(const QString &));
// The same from a document file's bytes (documentLines() of them), ASCII text without a detour,
// where a line ended by CR LF may keep a space at its end.
QByteArray foldedDocumentBytes(const QByteArray &bytes, QString (*fold)(const QString &));

// A place where every word asked (each a list of spellings that count alike, such as "2" and
// "ii", folded) starts a word, within kContentLines lines: the first such place in the
// document's order of closeness, then of earliness.
struct ContentHit {
    qsizetype line = 0;                   // of the first word found, from 0
    int spread = 0;                       // lines from the first word's to the last's
    qsizetype distance = 0;               // folded bytes from the first word to the last
    qsizetype offset = 0;                 // of the first word found within its folded line
    bool operator==(const ContentHit &) const = default;
};
std::optional<ContentHit> contentHit(const QList<QList<QByteArray>> &words, const QByteArray &folded);

// Where a word stands: its line, from 0, and its place in the folded line, in bytes.
// Six bytes, packed: an index keeps one for every word of every document.
struct __attribute__((packed)) WordPlace {
    quint32 line = 0;
    quint16 offset = 0;                            // a word further in than 65,535 bytes counts as there
};
static_assert(sizeof(WordPlace) == 6);
// The hit among the places of each word asked, each list in the text's order, in a text whose
// lines start at `lineStarts`.
std::optional<ContentHit> hitAmong(const QList<QList<WordPlace>> &places, const QList<quint32> &lineStarts);

// A document's words with the places each stands at, in place of its folded text: what a
// search asks is then found without going through the text again.
class WordIndex
{
public:
    WordIndex() = default;
    explicit WordIndex(const QByteArray &folded);
    // The places of every word that one of `spellings` begins, in the text's order.
    QList<WordPlace> placesOf(const QList<QByteArray> &spellings) const;
    qsizetype size() const;                         // the bytes it keeps
    const QList<quint32> &lineStarts() const { return m_lineStarts; }

private:
    struct Word {
        quint32 at, size, first, count;             // in m_words; in m_places
    };
    QByteArray m_words;                             // each word once, in byte order, run together
    QList<Word> m_vocabulary;
    QList<WordPlace> m_places;
    QList<quint32> m_lineStarts;                    // where each line of the folded text starts
};
// The same as contentHit() from a document's index.
std::optional<ContentHit> contentHit(const QList<QList<QByteArray>> &words, const WordIndex &index);

// Closer together first, then earlier in the document.
bool closerOrEarlier(const ContentHit &a, const ContentHit &b);

// The line a result shows for a hit: around the first word found (`word`, folded, starting a
// word of the folded line), at most kShownLineLength characters, cut at word ends with "…", every
// control character and tab a space.
QString shownLine(const QString &line, const QString &word, QString (*fold)(const QString &));

// The words of a search that are looked for in the documents, each with the spellings that count
// alike (a digit and its numeral: "2" and "ii"), in UTF-8: those of kShortestContentWord
// characters or more. `words` are the search's own, folded as the title search folds them.
QList<QList<QByteArray>> contentWords(const QStringList &words);

// The documents in which the words stand together, read and folded once each (again only when a
// file changed): each found document's place in the list asked, with its hit, closest and
// earliest first, then in the order asked.
struct ContentFound {
    qsizetype document = 0;
    ContentHit hit;
};
class ContentSearch
{
public:
    // `trustMs` as DocumentTexts takes it.
    explicit ContentSearch(QString (*fold)(const QString &), int trustMs = 0);
    QList<ContentFound> find(const QStringList &words, const QList<QByteArray> &documents);
    // The documents a search read since the last indexing, to be indexed: a search of them
    // then goes through their words instead of their text, which is let go. Meant for when the
    // answer has gone out, as it takes longer than a search.
    bool indexPending() const { return !m_pending.isEmpty(); }
    void indexRead();
    qsizetype indexedSize() const;
    // The line shown for a hit, and the line itself, read from the document as it is now.
    struct Shown {
        QString line, whole;
    };
    Shown shown(const QByteArray &document, const ContentHit &hit, const QStringList &words) const;
    const DocumentTexts &texts() const { return m_texts; }

private:
    QString (*m_fold)(const QString &);
    DocumentTexts m_texts;
    struct Indexed {
        quint64 generation = 0;                     // of the text it was made from
        WordIndex words;
    };
    QHash<QByteArray, Indexed> m_indexes;
    QList<QByteArray> m_pending;
};
