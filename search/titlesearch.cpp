// Matching typed words against the titles' words: ASCII letter case ignored, every word typed must start one.
#include "titlesearch.h"

#include <QSet>
#include <algorithm>
#include <numeric>

namespace {
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber();
}

QChar asciiLower(QChar c)
{
    return c >= u'A' && c <= u'Z' ? QChar(c.unicode() - u'A' + u'a') : c;
}

void appendWords(const QString &text, QStringList &words)
{
    QString word;
    for (QChar c : text) {
        if (isWordCharacter(c)) {
            word.append(asciiLower(c));
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(word);
}

struct Rank {
    int whole = 0;                        // words typed that are a word of the title
    bool startsTitle = false;             // the title's first word starts with a word typed
    qsizetype length = 0;                 // the title's words
    qsizetype position = 0;
};

bool better(const Rank &a, const Rank &b)
{
    if (a.whole != b.whole)
        return a.whole > b.whole;
    if (a.startsTitle != b.startsTitle)
        return a.startsTitle;
    if (a.length != b.length)
        return a.length < b.length;
    return a.position < b.position;
}

// The rank of a title all of whose words typed start one of its words; nullopt where one does not.
std::optional<Rank> rankOf(const QStringList &words, const QStringList &titleWords, qsizetype position)
{
    Rank rank { 0, false, titleWords.size(), position };
    for (const QString &word : words) {
        bool found = false;
        for (qsizetype i = 0; i < titleWords.size(); ++i) {
            if (!titleWords[i].startsWith(word))
                continue;
            found = true;
            if (titleWords[i].size() == word.size())
                ++rank.whole;
            if (i == 0)
                rank.startsTitle = true;
        }
        if (!found)
            return std::nullopt;
    }
    return rank;
}
} // namespace

QStringList searchWords(const QStringList &typed)
{
    QStringList words;
    for (const QString &text : typed)
        appendWords(text, words);
    words.removeDuplicates();
    return words;
}

QList<QStringList> wordsOfTitles(const QList<OfferedTitle> &titles)
{
    QList<QStringList> all;
    for (const OfferedTitle &title : titles) {
        QStringList words;
        appendWords(title.key, words);
        all.append(words);
    }
    return all;
}

QList<qsizetype> titlesFound(const QStringList &words, const QList<QStringList> &titleWords,
                             const QList<qsizetype> &among)
{
    if (words.isEmpty())
        return {};
    QList<Rank> found;
    QSet<qsizetype> seen;
    for (qsizetype position : among) {
        if (position < 0 || position >= titleWords.size() || seen.contains(position))
            continue;
        seen.insert(position);
        if (const std::optional<Rank> rank = rankOf(words, titleWords[position], position))
            found.append(*rank);
    }
    std::ranges::sort(found, better);
    QList<qsizetype> positions;
    for (const Rank &rank : found)
        positions.append(rank.position);
    return positions;
}

QList<qsizetype> titlesFound(const QStringList &words, const QList<QStringList> &titleWords)
{
    QList<qsizetype> all(titleWords.size());
    std::iota(all.begin(), all.end(), 0);
    return titlesFound(words, titleWords, all);
}

QString resultId(const OfferedTitle &title)
{
    return title.system + u'/' + title.key;
}

std::optional<qsizetype> titleOfResult(const QString &id, const QList<OfferedTitle> &titles)
{
    for (qsizetype i = 0; i < titles.size(); ++i)
        if (id == resultId(titles[i]))
            return i;
    return std::nullopt;
}
