// What the desktop's search finds for what was typed: titles first, then the documents that mention it.
#pragma once

#include "contentsearch.h"
#include "titlesearch.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One thing found: a title (its place among the titles searched), or the vocabulary; found by
// its title's words, or in its document, where `hit` says where.
struct HintFound {
    static constexpr qsizetype kVocabulary = -1;
    qsizetype title = kVocabulary;
    std::optional<ContentHit> hit;        // none: found by the title's words
    QByteArray document;                  // for a hit, the file it is in
};

// The installed document of a title (kVocabulary for the vocabulary): its file, or nullopt
// where it is not installed.
using InstalledFile = std::function<std::optional<QByteArray>(qsizetype title)>;

class HintSearch
{
public:
    // `trustMs`: how long what is known of a document file is taken as it was (DocumentTexts).
    explicit HintSearch(const QList<OfferedTitle> &titles, int trustMs = 0);

    // Everything found, best first: the titles as TitleSearch finds and orders them; then, where
    // a word of kShortestContentWord characters or more was typed, each other title whose
    // installed document holds every such word within kContentLines lines, and the vocabulary,
    // the closest and earliest first, then in the titles' order. Each title once.
    QList<HintFound> found(const QStringList &typed, const Presence &present, const InstalledFile &file);
    // The same as the typed words grow, among what was found before (`previous`, titles and
    // the vocabulary, by place), and any title found through a slip.
    QList<HintFound> narrowed(const QList<qsizetype> &previous, const QStringList &typed, const Presence &present,
                              const InstalledFile &file);

    // The line a hit shows and the whole line, from the document as it is now.
    ContentSearch::Shown shown(const HintFound &found, const QStringList &typed) const;
    const TitleSearch &titles() const { return m_titles; }
    const DocumentTexts &texts() const { return m_content.texts(); }
    // The documents a search has read, indexed for the searches after it (ContentSearch).
    bool indexPending() const { return m_content.indexPending(); }
    void indexRead() { m_content.indexRead(); }

private:
    QList<HintFound> search(const QList<qsizetype> *previous, const QStringList &typed, const Presence &present,
                            const InstalledFile &file);
    qsizetype m_count;
    TitleSearch m_titles;
    ContentSearch m_content;
};
