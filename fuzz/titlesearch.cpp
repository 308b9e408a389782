// Fuzz target: the desktop search's words, matching and order. Whatever is typed: no title
// twice, the order one ranking (the same titles in the same order, asked among any of them),
// a title found by its own name, and every result id read back to its title.
#include "oracle.h"
#include "titlesearch.h"

#include <QSet>
#include <algorithm>

namespace {
QString shownList(const QList<qsizetype> &found)
{
    QStringList numbers;
    for (qsizetype f : found)
        numbers << QString::number(f);
    return numbers.join(u',');
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<OfferedTitle> &titles = offeredTitles();
    static const TitleSearch search(titles);
    Input input(data, size);

    // Terms as a desktop sends them; the first byte of each says how it is read.
    QStringList typed;
    const uint32_t terms = input.below(6);
    for (uint32_t i = 0; i < terms; ++i) {
        const QByteArray bytes = input.run(40);
        typed << (input.byte() & 1 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes));
    }
    const QStringList words = search.words(typed);
    const QList<qsizetype> found = search.found(typed);
    const QString told = typed.join(u'|') + QStringLiteral(": ") + shownList(found);
    if (words.isEmpty())
        FUZZ_CHECK(found.isEmpty(), told);
    FUZZ_CHECK(QSet<qsizetype>(found.begin(), found.end()).size() == found.size(), told);
    for (qsizetype f : found)
        FUZZ_CHECK(f >= 0 && f < titles.size(), told);
    FUZZ_CHECK(search.found(typed) == found, told);

    // Among any of the titles, in any order, the same ranking: those of them found, in the
    // order found, so the order is one strict weak order, not one made up per call. (Narrowing
    // may add a title found through a slip, which a longer word finds where a shorter did not.)
    QList<qsizetype> among;
    for (qsizetype t = 0; t < titles.size(); ++t)
        if (input.byte() & 1)
            among << t;
    std::reverse(among.begin(), among.end());
    if (input.byte() & 1)
        std::rotate(among.begin(), among.begin() + among.size() / 2, among.end());
    QList<qsizetype> expected;
    for (qsizetype f : found)
        if (among.contains(f))
            expected << f;
    const QList<qsizetype> narrowed = search.narrowed(among, typed);
    QList<qsizetype> narrowedAmong;
    for (qsizetype n : narrowed) {
        FUZZ_CHECK(found.contains(n), told + QStringLiteral(" narrowed to one not found: ") + shownList(narrowed));
        if (among.contains(n))
            narrowedAmong << n;
    }
    FUZZ_CHECK(narrowedAmong == expected, told + QStringLiteral(" among: ") + shownList(narrowed));

    // A title's own name, with any case of its ASCII letters, finds it.
    const qsizetype picked = qsizetype(input.below(uint32_t(titles.size())));
    QString name = shownTitle(titles[picked]);
    for (QChar &c : name)
        if (c.unicode() < 0x80 && input.byte() & 1)
            c = c.isUpper() ? c.toLower() : c.toUpper();
    const QStringList own = input.byte() & 1 ? name.split(u' ', Qt::SkipEmptyParts) : QStringList{ name };
    FUZZ_CHECK(search.found(own).contains(picked), name);

    // Every result's id stands for its title, and any other text for none or for the title whose id it is.
    for (qsizetype f : found)
        FUZZ_CHECK(titleOfResult(resultId(titles[f]), titles) == f, resultId(titles[f]));
    for (const QString &term : typed)
        if (const std::optional<qsizetype> t = titleOfResult(term, titles))
            FUZZ_CHECK(resultId(titles[*t]) == term, term);
    return 0;
}
