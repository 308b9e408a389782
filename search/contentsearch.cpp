// Where the words a user typed stand together in a hint document, and the line shown for it.
#include "contentsearch.h"

#include <algorithm>
#include <cctype>
#include <cstring>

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
qsizetype linesBack(const QByteArray &text, qsizetype at, int count)
{
    qsizetype start = at;
    for (int line = 0; line <= count; ++line) {
        const void *newline = start > 0 ? ::memrchr(text.constData(), '\n', size_t(start)) : nullptr;
        if (!newline)
            return 0;
        start = static_cast<const char *>(newline) - text.constData();
        if (line < count)
            continue;
        return start + 1;
    }
    return start;
}

// The end of the line `count` lines after the one `at` stands on (or the text's end).
qsizetype linesOn(const QByteArray &text, qsizetype at, int count)
{
    qsizetype end = at;
    for (int line = 0; line <= count; ++line) {
        const void *newline = ::memchr(text.constData() + end, '\n', size_t(text.size() - end));
        if (!newline)
            return text.size();
        end = static_cast<const char *>(newline) - text.constData() + (line < count ? 1 : 0);
    }
    return end;
}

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

qsizetype newlinesBetween(const QByteArray &text, qsizetype from, qsizetype to)
{
    return std::count(text.constData() + from, text.constData() + to, '\n');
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

std::optional<ContentHit> contentHit(const QList<QList<QByteArray>> &words, const QByteArray &folded)
{
    if (words.isEmpty())
        return std::nullopt;
    // The longest word is the likeliest to be rare: each place of it is tried as the hit's centre.
    const auto anchor = std::ranges::max_element(words, {}, [](const QList<QByteArray> &spellings) {
        qsizetype longest = 0;
        for (const QByteArray &s : spellings)
            longest = std::max(longest, s.size());
        return longest;
    });
    std::optional<ContentHit> best;
    qsizetype line = 0, counted = 0;
    for (const qsizetype place : placesOf(*anchor, folded, 0, folded.size())) {
        line += newlinesBetween(folded, counted, place);
        counted = place;
        const qsizetype from = linesBack(folded, place, kContentLines - 1);
        const qsizetype to = linesOn(folded, place, kContentLines - 1);
        // Each other word at its place nearest the anchor's, in lines and then in bytes.
        qsizetype first = place, last = place;
        qsizetype firstLine = line, lastLine = line;
        bool all = true;
        for (const QList<QByteArray> &spellings : words) {
            if (&spellings == &*anchor)
                continue;
            std::optional<qsizetype> nearest;
            qsizetype nearestLine = 0;
            for (const qsizetype other : placesOf(spellings, folded, from, to)) {
                const qsizetype otherLine = line + (other < place ? -newlinesBetween(folded, other, place)
                                                                  : newlinesBetween(folded, place, other));
                const auto far = [&](qsizetype at, qsizetype atLine) {
                    return std::pair(std::abs(atLine - line), std::abs(at - place));
                };
                if (!nearest || far(other, otherLine) < far(*nearest, nearestLine)) {
                    nearest = other;
                    nearestLine = otherLine;
                }
            }
            if (!nearest) {
                all = false;
                break;
            }
            if (*nearest < first) {
                first = *nearest;
                firstLine = nearestLine;
            }
            if (*nearest > last) {
                last = *nearest;
                lastLine = nearestLine;
            }
        }
        if (!all || lastLine - firstLine >= kContentLines)
            continue;
        const qsizetype lineStart = linesBack(folded, first, 0);
        const ContentHit hit { firstLine, int(lastLine - firstLine), last - first, first - lineStart };
        if (!best || closerOrEarlier(hit, *best))
            best = hit;
    }
    return best;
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
    const bool write = bytes.size() >= 2 && static_cast<unsigned char>(bytes.at(1)) == 0xbe;
    const auto beyond = std::ranges::find_if(bytes, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (write || beyond != bytes.end())
        return foldedDocument(documentLines(bytes), fold);
    const qsizetype end = bytes.contains('\x1a') ? bytes.indexOf('\x1a') : bytes.size();
    const char *in = bytes.constData();
    QByteArray text(end + 1, Qt::Uninitialized);
    char *out = text.data();
    if (!std::memchr(in, '\'', size_t(end))) {
        // Most documents: every letter lower-cased in one plain pass, which the compiler makes
        // wide, then each CR LF or lone CR a LF, moving the text between them in blocks.
        for (qsizetype i = 0; i < end; ++i) {
            const auto c = static_cast<unsigned char>(in[i]);
            out[i] = char(c + (unsigned(c - 'A') < 26u ? 'a' - 'A' : 0));
        }
        qsizetype written = 0, read = 0;
        while (read < end) {
            const void *cr = std::memchr(out + read, '\r', size_t(end - read));
            const qsizetype upTo = cr ? static_cast<const char *>(cr) - out : end;
            std::memmove(out + written, out + read, size_t(upTo - read));
            written += upTo - read;
            if (!cr)
                break;
            out[written++] = '\n';
            read = upTo + (upTo + 1 < end && out[upTo + 1] == '\n' ? 2 : 1);
        }
        if (written > 0 && out[written - 1] != '\n')
            out[written++] = '\n';
        text.truncate(written);
        return text;
    }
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

ContentSearch::ContentSearch(QString (*fold)(const QString &))
    : m_fold(fold), m_texts([fold](const QByteArray &bytes) { return foldedDocumentBytes(bytes, fold); })
{
}

QList<ContentFound> ContentSearch::find(const QStringList &words, const QList<QByteArray> &documents)
{
    const QList<QList<QByteArray>> asked = contentWords(words);
    if (asked.isEmpty())
        return {};
    QList<ContentFound> found;
    for (qsizetype i = 0; i < documents.size(); ++i)
        if (const std::optional<ContentHit> hit = contentHit(asked, m_texts.foldedText(documents[i])))
            found.append({ i, *hit });
    std::ranges::stable_sort(found, [](const ContentFound &a, const ContentFound &b) { return closerOrEarlier(a.hit, b.hit); });
    return found;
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
