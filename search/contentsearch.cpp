// Where the words a user typed stand together in a hint document, and the line shown for it.
#include "contentsearch.h"

#include <algorithm>
#include <utility>
#include <cctype>
#include <cstring>
#include <malloc.h>

namespace {
// Whether the character before `at` (UTF-8) is no letter or digit, so that a word starts there.
bool startsWord(const QByteArray &text, qsizetype at)
{
    if (at == 0)
        return true;
    const auto byte = static_cast<unsigned char>(text.at(at - 1));
    if (byte < 0x80)
        return !((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'));
    qsizetype lead = at - 1;
    while (lead > 0 && (static_cast<unsigned char>(text.at(lead)) & 0xc0) == 0x80 && at - lead < 4)
        --lead;
    const QString before = QString::fromUtf8(text.constData() + lead, at - lead);
    return before.isEmpty() || !(before.at(0).isLetterOrNumber() || before.at(0).isMark());
}

// The start of the line `at` stands on, and of the line `count` lines before it (or the text's start).
// Each place in [from, to) where one of `spellings` starts a word, in order.
QList<qsizetype> placesOf(const QList<QByteArray> &spellings, const QByteArray &text, qsizetype from, qsizetype to)
{
    QList<qsizetype> places;
    for (const QByteArray &spelling : spellings) {
        if (spelling.isEmpty())
            continue;
        qsizetype at = from;
        while (at < to) {
            const void *found = ::memmem(text.constData() + at, size_t(to - at), spelling.constData(), size_t(spelling.size()));
            if (!found)
                break;
            const qsizetype place = static_cast<const char *>(found) - text.constData();
            if (startsWord(text, place))
                places.append(place);
            at = place + 1;
        }
    }
    std::ranges::sort(places);
    return places;
}

} // namespace

namespace {
bool isApostrophe(QChar c)
{
    return c == u'\'' || c == u'\u2019';
}

// "krusty's" as "krustys": an apostrophe within a word is no part of what is compared, so that
// the word typed with it and without it find the same.
QString withoutApostrophes(QString text)
{
    for (qsizetype i = text.size() - 2; i > 0; --i)
        if (isApostrophe(text.at(i)) && text.at(i - 1).isLetterOrNumber() && text.at(i + 1).isLetterOrNumber())
            text.remove(i, 1);
    return text;
}
} // namespace

QByteArray foldedDocument(const QStringList &lines, QString (*fold)(const QString &))
{
    QByteArray text;
    for (const QString &line : lines) {
        bool ascii = true;
        for (const QChar c : line)
            if (c.unicode() >= 0x80 || c == u'\'') {
                ascii = false;
                break;
            }
        if (ascii) {
            // Most lines: folding is lower-casing, as fast as copying.
            const qsizetype start = text.size();
            text += line.toLatin1();
            for (qsizetype i = start; i < text.size(); ++i)
                if (text.at(i) >= 'A' && text.at(i) <= 'Z')
                    text[i] = char(text.at(i) + ('a' - 'A'));
        } else {
            // A newline inside a folded line would break the count of lines.
            text += withoutApostrophes(fold(line)).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8();
        }
        text += '\n';
    }
    return text;
}

bool closerOrEarlier(const ContentHit &a, const ContentHit &b)
{
    if (a.spread != b.spread)
        return a.spread < b.spread;
    if (a.distance != b.distance)
        return a.distance < b.distance;
    return a.line < b.line;
}

std::optional<ContentHit> hitAmong(const QList<QList<WordPlace>> &places, const QList<quint32> &lineStarts)
{
    const auto at = [&](const WordPlace &p) {             // in the folded text
        return qint64(p.line < quint32(lineStarts.size()) ? lineStarts[p.line] : 0) + p.offset;
    };
    if (places.isEmpty() || std::ranges::any_of(places, &QList<WordPlace>::isEmpty))
        return std::nullopt;
    // The word with the fewest places: each of them is tried as the hit's centre.
    const auto anchor = std::ranges::min_element(places, {}, &QList<WordPlace>::size);
    const auto before = [](const WordPlace &a, const WordPlace &b) {
        return a.line != b.line ? a.line < b.line : a.offset < b.offset;
    };
    const qint64 reach = kContentLines - 1;
    std::optional<ContentHit> best;
    for (const WordPlace &centre : *anchor) {
        WordPlace first = centre, last = centre;
        bool all = true;
        for (const QList<WordPlace> &other : places) {
            if (&other == &*anchor)
                continue;
            // Its place nearest the centre's, in lines and then within the line.
            const WordPlace low { quint32(std::max<qint64>(0, qint64(centre.line) - reach)), 0 };
            std::optional<WordPlace> nearest;
            const auto far = [&](const WordPlace &p) {
                return std::pair(std::abs(qint64(p.line) - qint64(centre.line)), std::abs(at(p) - at(centre)));
            };
            for (auto at = std::lower_bound(other.cbegin(), other.cend(), low, before);
                 at != other.cend() && qint64(at->line) <= qint64(centre.line) + reach; ++at)
                if (!nearest || far(*at) < far(*nearest))
                    nearest = *at;
            if (!nearest) {
                all = false;
                break;
            }
            if (before(*nearest, first))
                first = *nearest;
            if (before(last, *nearest))
                last = *nearest;
        }
        if (!all || last.line - first.line >= quint32(kContentLines))
            continue;
        const ContentHit hit { qsizetype(first.line), int(last.line - first.line), qsizetype(at(last) - at(first)),
                               qsizetype(first.offset) };
        if (!best || closerOrEarlier(hit, *best))
            best = hit;
    }
    return best;
}

std::optional<ContentHit> contentHit(const QList<QList<QByteArray>> &words, const QByteArray &folded)
{
    if (words.isEmpty())
        return std::nullopt;
    // Each word's places, found in the text, then counted in lines in one pass over them all.
    QList<std::pair<qsizetype, qsizetype>> all;     // (place in the text, which word)
    for (qsizetype w = 0; w < words.size(); ++w) {
        const QList<qsizetype> found = placesOf(words[w], folded, 0, folded.size());
        if (found.isEmpty())
            return std::nullopt;
        for (const qsizetype place : found)
            all.append({ place, w });
    }
    std::ranges::sort(all);
    QList<QList<WordPlace>> places(words.size());
    QList<quint32> lineStarts{ 0 };
    qsizetype counted = 0;
    for (const auto &[place, word] : all) {
        for (qsizetype at = counted; at < place; ++at) {
            const void *newline = std::memchr(folded.constData() + at, '\n', size_t(place - at));
            if (!newline)
                break;
            at = static_cast<const char *>(newline) - folded.constData();
            lineStarts.append(quint32(at + 1));
        }
        counted = place;
        const qsizetype line = lineStarts.size() - 1;
        places[word].append({ quint32(line), quint16(std::min<qsizetype>(place - lineStarts.last(), 0xffff)) });
    }
    return hitAmong(places, lineStarts);
}

WordIndex::WordIndex(const QByteArray &folded)
{
    // Every word's start, its length, and where it stands.
    struct Token {
        qsizetype at, size;
        WordPlace place;
    };
    QList<Token> tokens;
    const char *text = folded.constData();
    const qsizetype size = folded.size();
    // Character by character: a word starts where a letter, digit or mark follows what is none.
    const auto length = [&](qsizetype i) -> qsizetype {
        const auto byte = static_cast<unsigned char>(text[i]);
        const qsizetype n = byte < 0xc0 ? 1 : byte < 0xe0 ? 2 : byte < 0xf0 ? 3 : 4;
        return std::min(n, size - i);
    };
    const auto inWord = [&](qsizetype i, qsizetype n) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (n == 1)
            return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
        const QString one = QString::fromUtf8(text + i, n);
        return !one.isEmpty() && (one.at(0).isLetterOrNumber() || one.at(0).isMark() || one.at(0).isHighSurrogate());
    };
    quint32 line = 0;
    qsizetype lineStart = 0;
    m_lineStarts.append(0);
    for (qsizetype i = 0; i < size;) {
        if (text[i] == '\n') {
            ++line;
            lineStart = ++i;
            m_lineStarts.append(quint32(lineStart));
            continue;
        }
        const qsizetype n = length(i);
        if (!inWord(i, n)) {
            i += n;
            continue;
        }
        qsizetype end = i + n;
        while (end < size && text[end] != '\n') {
            const qsizetype m = length(end);
            if (!inWord(end, m))
                break;
            end += m;
        }
        tokens.append({ i, end - i, { line, quint16(std::min<qsizetype>(i - lineStart, 0xffff)) } });
        i = end;
    }
    const auto wordOf = [&](const Token &t) { return QByteArrayView(text + t.at, t.size); };
    std::ranges::stable_sort(tokens, [&](const Token &a, const Token &b) { return wordOf(a) < wordOf(b); });
    m_places.reserve(tokens.size());
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (i == 0 || wordOf(tokens[i]) != wordOf(tokens[i - 1])) {
            m_vocabulary.append({ quint32(m_words.size()), quint32(tokens[i].size), quint32(m_places.size()), 0 });
            m_words.append(wordOf(tokens[i]));
        }
        m_places.append(tokens[i].place);
        ++m_vocabulary.last().count;
    }
    m_words.squeeze();
    m_vocabulary.squeeze();
    m_lineStarts.squeeze();
}

QList<WordPlace> WordIndex::placesOf(const QList<QByteArray> &spellings) const
{
    const auto wordAt = [&](const Word &w) { return QByteArrayView(m_words.constData() + w.at, w.size); };
    QList<WordPlace> found;
    for (const QByteArray &spelling : spellings) {
        auto at = std::lower_bound(m_vocabulary.cbegin(), m_vocabulary.cend(), QByteArrayView(spelling),
                                   [&](const Word &w, QByteArrayView s) { return wordAt(w) < s; });
        for (; at != m_vocabulary.cend() && wordAt(*at).startsWith(spelling); ++at)
            found.append(m_places.mid(at->first, at->count));
    }
    std::ranges::sort(found, [](const WordPlace &a, const WordPlace &b) {
        return a.line != b.line ? a.line < b.line : a.offset < b.offset;
    });
    found.erase(std::unique(found.begin(), found.end(), [](const WordPlace &a, const WordPlace &b) {
                    return a.line == b.line && a.offset == b.offset;
                }), found.end());
    return found;
}

qsizetype WordIndex::size() const
{
    return m_words.size() + m_vocabulary.size() * qsizetype(sizeof(Word)) + m_places.size() * qsizetype(sizeof(WordPlace))
        + m_lineStarts.size() * qsizetype(sizeof(quint32));
}

std::optional<ContentHit> contentHit(const QList<QList<QByteArray>> &words, const WordIndex &index)
{
    QList<QList<WordPlace>> places;
    for (const QList<QByteArray> &spellings : words)
        places.append(index.placesOf(spellings));
    return hitAmong(places, index.lineStarts());
}

QString shownLine(const QString &line, const QString &word, QString (*fold)(const QString &))
{
    // Each character of the line folded on its own, so that a place in the folded line is a
    // place in the line.
    QString folded;
    QList<qsizetype> from;                          // the line's character at each folded one
    for (qsizetype i = 0; i < line.size(); ++i) {
        const qsizetype size = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
        const QString one = fold(line.mid(i, size));
        folded += one;
        for (qsizetype k = 0; k < one.size(); ++k)
            from.append(i);
        i += size - 1;
    }
    qsizetype at = 0;
    for (qsizetype found = folded.indexOf(word); found >= 0; found = folded.indexOf(word, found + 1))
        if (found == 0 || !folded.at(found - 1).isLetterOrNumber()) {
            at = from.at(found);
            break;
        }

    QString shown = line;
    for (QChar &c : shown)
        if (c.category() == QChar::Other_Control || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    // From a little before the word, as far as there is room; each cut at a word's end.
    const qsizetype lead = kShownLineLength / 4;
    qsizetype start = std::max<qsizetype>(0, at - lead);
    qsizetype end = std::min(shown.size(), start + kShownLineLength);
    if (end == shown.size())
        start = std::max<qsizetype>(0, end - kShownLineLength);
    const bool cutStart = start > 0, cutEnd = end < shown.size();
    // Room for the marks, and the cut moved to a space so that no word is cut in two.
    if (cutStart) {
        ++start;
        while (start < at && !shown.at(start - 1).isSpace())
            ++start;
    }
    if (cutEnd) {
        --end;
        while (end > std::max(at + word.size(), start + 1) && !shown.at(end).isSpace())
            --end;
    }
    QString text = shown.mid(start, end - start).trimmed();
    return (cutStart ? QStringLiteral("…") : QString()) + text + (cutEnd ? QStringLiteral("…") : QString());
}

namespace {
// The numerals of titles and hints, II to X, and their digits.
constexpr const char *kNumerals[][2] = {
    { "2", "ii" }, { "3", "iii" }, { "4", "iv" }, { "5", "v" }, { "6", "vi" },
    { "7", "vii" }, { "8", "viii" }, { "9", "ix" }, { "10", "x" },
};
} // namespace

QList<QList<QByteArray>> contentWords(const QStringList &words)
{
    QList<QList<QByteArray>> asked;
    for (const QString &typed : words) {
        const QString word = withoutApostrophes(typed);
        QList<QByteArray> spellings{ word.toUtf8() };
        for (const auto &[digits, numeral] : kNumerals) {
            if (spellings.first() == digits)
                spellings.append(numeral);
            else if (spellings.first() == numeral)
                spellings.append(digits);
        }
        // A numeral of two or more letters counts even though the word is short: "doom ii".
        if (word.size() >= kShortestContentWord || (spellings.size() > 1 && word.size() > 1))
            asked.append(spellings);
    }
    return asked;
}

QByteArray foldedDocumentBytes(const QByteArray &bytes, QString (*fold)(const QString &))
{
    // A Write document, and any text with a byte beyond ASCII, the long way.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes.at(1)) == 0xbe)
        return foldedDocument(documentLines(bytes), fold);
    const char *in = bytes.constData();
    const void *stop = std::memchr(in, '\x1a', size_t(bytes.size()));
    const qsizetype end = stop ? static_cast<const char *>(stop) - in : bytes.size();
    constexpr quint64 highBits = 0x8080808080808080ull;
    const auto beyondAscii = [&] {
        quint64 high = 0, x = 0;
        qsizetype i = 0;
        for (; i + 8 <= end; i += 8) {
            std::memcpy(&x, in + i, 8);
            high |= x;
        }
        for (; i < end; ++i)
            high |= static_cast<unsigned char>(in[i]);
        return (high & highBits) != 0;
    };
    QByteArray text(end + 1, Qt::Uninitialized);
    char *out = text.data();
    if (!std::memchr(in, '\'', size_t(end))) {
        // Most documents: every letter lower-cased eight bytes at a time (all are ASCII here: a
        // capital's bit 5 set where A <= byte <= Z), and each line end a LF where a CR LF has a
        // space before it, so that no byte moves.
        constexpr quint64 ones = 0x0101010101010101ull;
        quint64 high = 0;
        qsizetype i = 0;
        for (; i + 8 <= end; i += 8) {
            quint64 x;
            std::memcpy(&x, in + i, 8);
            high |= x;
            const quint64 aboveZ = (x & ~highBits) + (0x7f - 'Z') * ones;
            const quint64 fromA = (x & ~highBits) + (0x80 - 'A') * ones;
            x |= ((fromA ^ aboveZ) & highBits) >> 2;
            std::memcpy(out + i, &x, 8);
        }
        for (; i < end; ++i) {
            const auto c = static_cast<unsigned char>(in[i]);
            high |= c;
            out[i] = char(c + (unsigned(c - 'A') < 26u ? 'a' - 'A' : 0));
        }
        if (high & highBits)
            return foldedDocument(documentLines(bytes), fold);
        for (qsizetype at = 0; at < end; ++at) {
            const void *cr = std::memchr(out + at, '\r', size_t(end - at));
            if (!cr)
                break;
            at = static_cast<char *>(const_cast<void *>(cr)) - out;
            out[at] = at + 1 < end && out[at + 1] == '\n' ? ' ' : '\n';
        }
        qsizetype written = end;
        if (written > 0 && out[written - 1] != '\n')
            out[written++] = '\n';
        text.truncate(written);
        return text;
    }
    if (beyondAscii())
        return foldedDocument(documentLines(bytes), fold);
    for (qsizetype i = 0; i < end; ++i) {
        char c = in[i];
        if (c == '\r') {
            if (i + 1 < end && in[i + 1] == '\n')
                ++i;
            c = '\n';
        } else if (c >= 'A' && c <= 'Z') {
            c = char(c + ('a' - 'A'));
        } else if (c == '\'' && i > 0 && i + 1 < end && std::isalnum(static_cast<unsigned char>(in[i - 1]))
                   && std::isalnum(static_cast<unsigned char>(in[i + 1]))) {
            continue;
        }
        *out++ = c;
    }
    if (out != text.constData() && out[-1] != '\n')
        *out++ = '\n';
    text.truncate(out - text.constData());
    return text;
}

ContentSearch::ContentSearch(QString (*fold)(const QString &), int trustMs)
    : m_fold(fold), m_texts([fold](const QByteArray &bytes) { return foldedDocumentBytes(bytes, fold); }, trustMs)
{
}

QList<ContentFound> ContentSearch::find(const QStringList &words, const QList<QByteArray> &documents)
{
    const QList<QList<QByteArray>> asked = contentWords(words);
    if (asked.isEmpty())
        return {};
    QList<ContentFound> found;
    for (qsizetype i = 0; i < documents.size(); ++i) {
        const DocumentTexts::Known known = m_texts.look(documents[i]);
        std::optional<ContentHit> hit;
        if (const auto indexed = m_indexes.constFind(documents[i]);
            indexed != m_indexes.cend() && indexed->generation == known.generation) {
            hit = contentHit(asked, indexed->words);
        } else {
            hit = contentHit(asked, known.folded);
            if (!known.folded.isEmpty() && !m_pending.contains(documents[i]))
                m_pending.append(documents[i]);
        }
        if (hit)
            found.append({ i, *hit });
    }
    std::ranges::stable_sort(found, [](const ContentFound &a, const ContentFound &b) { return closerOrEarlier(a.hit, b.hit); });
    return found;
}

void ContentSearch::indexRead()
{
    for (const QByteArray &document : std::exchange(m_pending, {})) {
        const DocumentTexts::Known known = m_texts.look(document);
        if (known.folded.isEmpty())
            continue;
        m_indexes.insert(document, { known.generation, WordIndex(known.folded) });
        m_texts.release(document);
    }
    // The texts let go were many small blocks of the heap: give their pages back.
    ::malloc_trim(0);
}

qsizetype ContentSearch::indexedSize() const
{
    qsizetype bytes = 0;
    for (const Indexed &indexed : m_indexes)
        bytes += indexed.words.size();
    return bytes;
}

ContentSearch::Shown ContentSearch::shown(const QByteArray &document, const ContentHit &hit, const QStringList &words) const
{
    const QString whole = DocumentTexts::lineOf(document, hit.line);
    // The word found first on the line is the one the line is shown around.
    const QByteArray folded = withoutApostrophes(m_fold(whole)).toUtf8();
    QString first;
    for (const QList<QByteArray> &spellings : contentWords(words))
        for (const QByteArray &spelling : spellings)
            if (folded.mid(hit.offset).startsWith(spelling))
                first = QString::fromUtf8(spelling);
    QString line = whole;
    for (QChar &c : line)
        if (c.category() == QChar::Other_Control || c == u'\t')
            c = u' ';
    return { ::shownLine(whole, first, m_fold), line.simplified() };
}
