// What a desktop search finds among the titles the window offers, best first, and its result ids.
#pragma once

#include "catalogue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The words a search looks for in what was typed: each run of letters and digits, ASCII letters
// lower-cased, each word once. "Krusty's 3-D" looks for "krusty", "s", "3" and "d".
QStringList searchWords(const QStringList &typed);

// Each title's words as a search compares them, worked out once for all searches.
QList<QStringList> wordsOfTitles(const QList<OfferedTitle> &titles);

// The titles (positions in `titleWords`) in which each of `words` starts a word, best first:
// more words typed out whole, then a title that starts with what was typed, then shorter
// titles, then the catalogue's order. None where `words` is empty.
QList<qsizetype> titlesFound(const QStringList &words, const QList<QStringList> &titleWords);
// The same among `among` only.
QList<qsizetype> titlesFound(const QStringList &words, const QList<QStringList> &titleWords,
                             const QList<qsizetype> &among);

// A result's id, "SYSTEM/KEY", and the title it stands for; nullopt for any other text.
QString resultId(const OfferedTitle &title);
std::optional<qsizetype> titleOfResult(const QString &id, const QList<OfferedTitle> &titles);
