// Matching typed words against the titles' words, forgiving as a user expects, and the order of what is found.
#include "titlesearch.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>
#include <algorithm>

// What was typed, worked out once for a search.
struct TitleSearch::Typed {
    QStringList words;                    // each once, in the order typed
    struct Together {
        QString text;                     // typed words run together, two or more
        QList<qsizetype> words;           // which of `words`
    };
    QList<Together> together;
    QString whole;                        // every word typed run together, numerals as digits
    quint64 candidates = ~quint64(0);     // the titles that may hold every word, a bit each
};

namespace {
// A slip is forgiven only from five letters: in shorter words it would find nearly everything.
constexpr qsizetype kSlipFrom = 5;

constexpr const char *kNumerals[] = { "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix", "x" };  // 2 to 10

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == u'\u2019' || c == u'\u02bc';
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber();
}

// The words of a text folded forgivingly, apostrophes inside a word taken out, and after each
// word whether only a hyphen or a space stands between it and the next (any run of spaces and
// hyphens where `loose`, as a user types them).
void cutWords(const QString &text, bool loose, QStringList &words, QList<bool> &joinsNext)
{
    const QString letters = folded(text, Folding::Forgiving);
    const auto joining = [loose](QStringView between) {
        if (!loose)
            return between == u" " || between == u"-";
        return std::ranges::all_of(between, [](QChar c) { return c.isSpace() || c == u'-' || c == u'\u2010'; });
    };
    QString word;
    qsizetype wordEnd = -1;               // where the last word ended, -1 before the first
    for (qsizetype i = 0; i <= letters.size(); ++i) {
        const QChar c = i < letters.size() ? letters[i] : QChar();
        if (i < letters.size() && isWordCharacter(c)) {
            if (word.isEmpty() && wordEnd >= 0)
                joinsNext.last() = joining(QStringView(letters).sliced(wordEnd, i - wordEnd));
            word.append(c);
            continue;
        }
        if (!word.isEmpty() && isApostrophe(c) && i + 1 < letters.size() && isWordCharacter(letters[i + 1]))
            continue;
        if (word.isEmpty())
            continue;
        words.append(word);
        joinsNext.append(false);
        word.clear();
        wordEnd = i;
    }
}

// A roman numeral's digits, or a number's numeral; "" for any other word.
QString otherForm(const QString &word)
{
    if (word.isEmpty() || word.size() > 4 || !(word[0] == u'i' || word[0] == u'v' || word[0] == u'x' || word[0].isDigit()))
        return {};
    for (int n = 2; n <= 10; ++n) {
        if (word == QLatin1String(kNumerals[n - 2]))
            return QString::number(n);
        if (word == QString::number(n))
            return QLatin1String(kNumerals[n - 2]);
    }
    return {};
}

// As QStringView::startsWith, without its choice of letter case: the search compares many.
bool startsWith(QStringView text, QStringView word)
{
    return text.size() >= word.size() && std::equal(word.begin(), word.end(), text.begin());
}

QString asDigits(const QString &word)
{
    const QString other = otherForm(word);
    return !other.isEmpty() && other[0].isDigit() ? other : word;
}

// One letter wrong, missing or added, or two neighbours swapped, and nothing else.
bool oneSlipApart(QStringView a, QStringView b)
{
    if (a.size() < b.size())
        std::swap(a, b);
    if (a.size() - b.size() > 1)
        return false;
    qsizetype same = 0;
    while (same < b.size() && a[same] == b[same])
        ++same;
    if (a.size() != b.size())
        return a.sliced(same + 1) == b.sliced(same);
    if (same == a.size())
        return false;
    if (a.sliced(same + 1) == b.sliced(same + 1))
        return true;
    return same + 1 < a.size() && a[same] == b[same + 1] && a[same + 1] == b[same]
        && a.sliced(same + 2) == b.sliced(same + 2);
}

// `word` starts `text` but for one slip: some start of text, a letter shorter, as long or a letter longer.
bool startsWithOneSlip(QStringView text, QStringView word)
{
    // What no slip can give, told quickly: a slip anywhere but in the first two letters keeps
    // the first, and one there keeps the second or moves one of the two by one place.
    if (text.size() < word.size() - 1 || text.size() < 2
        || (word[0] != text[0] && word[1] != text[1] && word[1] != text[0] && word[0] != text[1]))
        return false;
    for (qsizetype n = word.size() - 1; n <= word.size() + 1 && n <= text.size(); ++n)
        if (oneSlipApart(word, text.first(n)))
            return true;
    return false;
}

// How a typed word is found in a title, worst to best.
enum Kind : quint8 { None, SystemSlip, System, OwnSlip, Own, OwnWhole };

Kind kindIn(const QString &word, const TitleSearch::Part &part)
{
    if (part.wholeOnly)
        return word == part.text ? (part.own ? OwnWhole : System) : None;
    if (startsWith(part.text, word))
        return part.own ? (part.text.size() == word.size() ? OwnWhole : Own) : System;
    if (word.size() >= kSlipFrom && startsWithOneSlip(part.text, word))
        return part.own ? OwnSlip : SystemSlip;
    return None;
}

struct Rank {
    int whole = 0;                        // words typed that are a word of the title, exactly
    bool begins = false;                  // the first word typed that is found among the title's own starts it
    bool present = true;
    int throughSystem = 0;
    int slips = 0;
    qsizetype words = 0;
    qsizetype position = 0;
};

bool better(const Rank &a, const Rank &b)
{
    if (a.whole != b.whole)
        return a.whole > b.whole;
    if (a.begins != b.begins)
        return a.begins;
    if (a.present != b.present)
        return a.present;
    if (a.throughSystem != b.throughSystem)
        return a.throughSystem < b.throughSystem;
    if (a.slips != b.slips)
        return a.slips < b.slips;
    if (a.words != b.words)
        return a.words < b.words;
    return a.position < b.position;
}

// The rank of a title in which every word typed is found; nullopt where one is not.
std::optional<Rank> rankOf(const TitleSearch::Typed &typed, const TitleSearch::Title &title, qsizetype position)
{
    const qsizetype n = typed.words.size();
    QVarLengthArray<Kind, 16> kinds(n, None);
    QVarLengthArray<bool, 16> atStart(n, false);
    const auto note = [&](qsizetype word, Kind kind, bool start) {
        kinds[word] = std::max(kinds[word], kind);
        if (start && kind >= OwnSlip)
            atStart[word] = true;
    };
    for (const TitleSearch::Typed::Together &together : typed.together)
        for (const TitleSearch::Part &part : title.parts)
            if (part.single && startsWith(part.text, together.text))
                for (qsizetype word : together.words)
                    note(word, part.text.size() == together.text.size() ? OwnWhole : Own, part.atStart);
    for (qsizetype i = 0; i < n; ++i) {
        for (const TitleSearch::Part &part : title.parts)
            if (const Kind kind = kindIn(typed.words[i], part))
                note(i, kind, part.atStart);
        if (kinds[i] == None)
            return std::nullopt;
    }
    Rank rank { 0, false, true, 0, 0, title.words, position };
    bool firstOwn = true;
    for (qsizetype i = 0; i < n; ++i) {
        rank.whole += kinds[i] == OwnWhole;
        rank.throughSystem += kinds[i] <= System;
        rank.slips += kinds[i] == OwnSlip || kinds[i] == SystemSlip;
        if (firstOwn && kinds[i] >= OwnSlip) {
            rank.begins = atStart[i];
            firstOwn = false;
        }
    }
    return rank;
}

TitleSearch::Title titleOf(const OfferedTitle &offered)
{
    TitleSearch::Title title;
    QStringList words;
    QList<bool> joinsNext;
    cutWords(offered.key, false, words, joinsNext);
    title.words = words.size();
    title.parts.reserve(words.size() * 3 + 2);
    for (qsizetype i = 0; i < words.size(); ++i) {
        title.parts.append({ words[i], true, i == 0, false, true });
        QString joined = words[i];
        for (qsizetype k = i; k + 1 < words.size() && joinsNext[k]; ++k) {
            joined += words[k + 1];
            title.parts.append({ joined, true, i == 0, false, false });
        }
        if (const QString other = otherForm(words[i]); !other.isEmpty())
            title.parts.append({ other, true, i == 0, true, false });
        title.whole += asDigits(words[i]);
    }
    QStringList systemWords;
    QList<bool> systemJoins;
    cutWords(offered.system, false, systemWords, systemJoins);
    for (const QString &word : systemWords)
        title.parts.append({ word, false, false, false, false });
    return title;
}
} // namespace

TitleSearch::TitleSearch(const QList<OfferedTitle> &titles)
{
    m_titles.reserve(titles.size());
    m_words.reserve(titles.size() * 4);
    for (const OfferedTitle &offered : titles) {
        m_titles.append(titleOf(offered));
        for (const Part &part : m_titles.last().parts)
            if (part.single)
                m_words.append(part.text);
    }
    if (m_titles.size() <= 64)
        for (qsizetype position = 0; position < m_titles.size(); ++position)
            for (const Part &part : m_titles[position].parts) {
                m_firstLetters[part.text[0].unicode()] |= quint64(1) << position;
                if (part.text.size() > 1)
                    m_secondLetters[part.text[1].unicode()] |= quint64(1) << position;
            }
    std::ranges::sort(m_words);
    m_words.erase(std::unique(m_words.begin(), m_words.end()), m_words.end());
}

TitleSearch::Typed TitleSearch::typedOf(const QStringList &terms) const
{
    QStringList words;
    QList<bool> joinsNext;
    for (const QString &term : terms) {
        cutWords(term, true, words, joinsNext);
        if (!joinsNext.isEmpty())
            joinsNext.last() = true;      // the terms were typed apart by a space
    }
    Typed typed;
    QHash<QString, qsizetype> index;
    QList<qsizetype> at;                  // each word's place in typed.words
    for (const QString &word : words) {
        const auto known = index.constFind(word);
        at.append(known != index.cend() ? *known : typed.words.size());
        if (known == index.cend()) {
            index.insert(word, typed.words.size());
            typed.words.append(word);
        }
        typed.whole += asDigits(word);
    }
    // The titles each word may be in, by the letters a part would start with: its first, or
    // for a slip (as startsWithOneSlip tells) its first two against a part's first two.
    QList<quint64> mayHold;
    for (const QString &word : typed.words) {
        const auto first = [this](QChar c) { return m_firstLetters.value(c.unicode()); };
        const auto second = [this](QChar c) { return m_secondLetters.value(c.unicode()); };
        quint64 titles = first(word[0]);
        if (word.size() >= kSlipFrom)
            titles |= first(word[1]) | second(word[0]) | second(word[1]);
        mayHold.append(titles);
    }
    // Typed words run together only as far as they still start a word of some title.
    QSet<QString> seen;
    for (qsizetype a = 0; a < words.size(); ++a) {
        Typed::Together together { words[a], { at[a] } };
        for (qsizetype b = a + 1; b < words.size() && joinsNext[b - 1]; ++b) {
            together.text += words[b];
            const auto next = std::ranges::lower_bound(m_words, together.text);
            if (next == m_words.cend() || !startsWith(*next, together.text))
                break;
            together.words.append(at[b]);
            QString key = together.text;
            for (qsizetype word : together.words)
                key += u'\n' + QString::number(word);
            if (!seen.contains(key)) {
                seen.insert(key);
                typed.together.append(together);
                for (qsizetype word : together.words)
                    mayHold[word] |= m_firstLetters.value(together.text[0].unicode());
            }
        }
    }
    if (m_titles.size() <= 64)
        for (quint64 titles : mayHold)
            typed.candidates &= titles;
    return typed;
}

QList<qsizetype> TitleSearch::search(const Typed &typed, const QList<qsizetype> *previous, const Presence &present) const
{
    if (typed.words.isEmpty())
        return {};
    const QSet<qsizetype> among = previous ? QSet<qsizetype>(previous->cbegin(), previous->cend()) : QSet<qsizetype>();
    QList<Rank> found;
    for (qsizetype position = 0; position < m_titles.size(); ++position) {
        if (position < 64 && !(typed.candidates & (quint64(1) << position)))
            continue;
        const std::optional<Rank> rank = rankOf(typed, m_titles[position], position);
        if (rank && (!previous || among.contains(position) || rank->slips > 0))
            found.append(*rank);
    }
    if (found.size() > 1 && present) {
        QList<qsizetype> positions;
        for (const Rank &rank : found)
            positions.append(rank.position);
        const QList<bool> installed = present(positions);
        for (qsizetype i = 0; i < found.size() && i < installed.size(); ++i)
            found[i].present = installed[i];
    }
    std::ranges::sort(found, better);
    QList<qsizetype> positions;
    for (const Rank &rank : found)
        positions.append(rank.position);
    return positions;
}

QList<qsizetype> TitleSearch::found(const QStringList &typed, const Presence &present) const
{
    return search(typedOf(typed), nullptr, present);
}

QList<qsizetype> TitleSearch::narrowed(const QList<qsizetype> &previous, const QStringList &typed,
                                       const Presence &present) const
{
    return search(typedOf(typed), &previous, present);
}

bool TitleSearch::isWholeTitle(const QStringList &typed, qsizetype title) const
{
    const QString whole = typedOf(typed).whole;
    return title >= 0 && title < m_titles.size() && !whole.isEmpty() && whole == m_titles[title].whole;
}

QStringList TitleSearch::words(const QStringList &typed) const
{
    return typedOf(typed).words;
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
