// What the desktop's search finds for what was typed: titles first, then the documents that mention it.
#include "hintsearch.h"

#include <QSet>

namespace {
// ContentSearch takes a plain function of one argument, so the folding mode is fixed here rather
// than passed along.
QString forgiving(const QString &text)
{
    return folded(text, Folding::Forgiving);
}
} // namespace

HintSearch::HintSearch(const QList<OfferedTitle> &titles, int trustMs)
    : m_count(titles.size()), m_titles(titles), m_content(forgiving, trustMs)
{
}

QList<HintFound> HintSearch::found(const QStringList &typed, const Presence &present, const InstalledFile &file)
{
    return search(nullptr, typed, present, file);
}

QList<HintFound> HintSearch::narrowed(const QList<qsizetype> &previous, const QStringList &typed,
                                      const Presence &present, const InstalledFile &file)
{
    return search(&previous, typed, present, file);
}

// A null `previous` means no restriction, while an empty list leaves no document to search, so the
// two must not be merged.
QList<HintFound> HintSearch::search(const QList<qsizetype> *previous, const QStringList &typed,
                                    const Presence &present, const InstalledFile &file)
{
    QList<HintFound> all;
    const QList<qsizetype> titles = previous ? m_titles.narrowed(*previous, typed, present) : m_titles.found(typed, present);
    QSet<qsizetype> byTitle;
    for (const qsizetype title : titles) {
        all.append({ title, std::nullopt, {} });
        byTitle.insert(title);
    }
    const QStringList words = m_titles.words(typed);
    // Typing only words under three characters ends here with the title matches, before any
    // document is looked up.
    if (contentWords(words).isEmpty())
        return all;
    // The documents of the other titles (the vocabulary first), each read once however many
    // titles name it.
    const QSet<qsizetype> among = previous ? QSet<qsizetype>(previous->cbegin(), previous->cend()) : QSet<qsizetype>();
    QList<qsizetype> searched;
    QList<QByteArray> documents;
    // Starts at -1, the vocabulary's place: with three titles it runs -1, 0, 1, 2.
    for (qsizetype title = HintFound::kVocabulary; title < m_count; ++title) {
        if (byTitle.contains(title) || (previous && !among.contains(title)))
            continue;
        if (const std::optional<QByteArray> installed = file(title)) {
            // `searched` and `documents` must grow together, since a hit gives only its place in
            // `documents`. If title 0 matched by title and title 1 is not installed, `searched` is
            // {-1, 2}, and a hit in document 1 belongs to title 2.
            searched.append(title);
            documents.append(*installed);
        }
    }
    for (const ContentFound &hit : m_content.find(words, documents))
        all.append({ searched[hit.document], hit.hit, documents[hit.document] });
    return all;
}

ContentSearch::Shown HintSearch::shown(const HintFound &found, const QStringList &typed) const
{
    // A title found by its own words has no line to show.
    if (!found.hit)
        return {};
    return m_content.shown(found.document, *found.hit, m_titles.words(typed));
}
