// What a desktop search finds among the titles the window offers, best first, and its result ids.
#pragma once

#include "catalogue.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Whether the document of each title asked (positions among the titles searched) is installed,
// in the order asked.
using Presence = std::function<QList<bool>(const QList<qsizetype> &titles)>;

// The titles, as a search compares them with what is typed, worked out once for all searches.
//
// Both sides are folded forgivingly (catalogue.h) and cut into words: runs of letters and digits,
// an apostrophe inside a word kept in it ("krusty's" is the word "krustys", so "s" alone is no
// word of it). Every word typed must be found in a title:
//   - as the start of one of its words, or of words the title writes apart by one hyphen or
//     space ("3d" in "Wolfenstein 3-D"), or several typed words together as the start of one
//     ("spider man" in "Spiderman");
//   - a roman numeral word of the title (II to X) as its digits, and a digit word as its numeral;
//   - with one slip in a typed word of five letters or more: one letter wrong, missing or added,
//     or two neighbours swapped ("sonik", "hedgehgo");
//   - or as the start of a word of the title's system, which narrows to that system ("doom dos").
// Best first: more words typed out whole (exactly, not through its system); a title that begins
// with what was typed; a title whose document is installed; fewer words found through the
// system, then fewer through a slip; fewer words in the title; the catalogue's order.
class TitleSearch
{
public:
    explicit TitleSearch(const QList<OfferedTitle> &titles);

    // The titles (positions in the list given) in which all that was typed is found, best first;
    // none where no word is typed. Presence is asked only where two or more are found; without
    // it, every title counts as installed.
    QList<qsizetype> found(const QStringList &typed, const Presence &present = {}) const;
    // The same as the typed words grow: among `previous` only, and any title found through a
    // slip, which a word of five letters may find where its first four found nothing.
    QList<qsizetype> narrowed(const QList<qsizetype> &previous, const QStringList &typed,
                              const Presence &present = {}) const;
    // Whether what was typed is the title itself, word for word as the search compares them
    // (numerals either way; "sonic cd" is "Sonic CD", "doom 2 hell on earth" is "Doom II, Hell on Earth").
    bool isWholeTitle(const QStringList &typed, qsizetype title) const;
    // The words of what was typed as the search compares them: folded, apostrophes inside a word
    // taken out, each once, in the order typed.
    QStringList words(const QStringList &typed) const;

    // What a typed word may be found in: a word of the title, or words written apart by one
    // hyphen or space, or a numeral's other form, or a word of its system.
    struct Part {
        QString text;
        bool own = true;                 // false: a word of the title's system
        bool atStart = false;            // begins with the title's first word
        bool wholeOnly = false;          // a numeral's other form, found only whole
        bool single = false;             // one word of the title's own
    };
    struct Title {
        QList<Part> parts;
        QString whole;                   // its words run together, numerals as digits
        qsizetype words = 0;
    };
    struct Typed;

private:
    QList<qsizetype> search(const Typed &typed, const QList<qsizetype> *previous, const Presence &present) const;
    Typed typedOf(const QStringList &typed) const;

    QList<Title> m_titles;
    QStringList m_words;                 // the titles' own words, sorted, each once: for typed words taken together
    // The titles (a bit each, where there are at most 64) with a part whose first letter, or
    // second, is the key: most titles are passed over without a look at their parts.
    QHash<char16_t, quint64> m_firstLetters, m_secondLetters;
};

// The result id of the vocabulary, found in its document: no title's id, which has a "/".
inline constexpr char kVocabularyId[] = "vocabulary";

// A result's id, "SYSTEM/KEY", and the title it stands for; nullopt for any other text.
QString resultId(const OfferedTitle &title);
std::optional<qsizetype> titleOfResult(const QString &id, const QList<OfferedTitle> &titles);
