// The desktop's search reaching hintro: its best match for the window's start, its exact result opened.
#include "searchresults.h"

#include "identity.h"
#include "outsidetext.h"
#include "startprogram.h"
#include "titlesearch.h"

#include <cstdio>

// Turns search words or a result id into a position in offeredTitles(), then returns that title or
// starts its viewer.
std::optional<OfferedTitle> bestMatch(const QStringList &terms)
{
    const QList<qsizetype> found = titlesFound(searchWords(terms), wordsOfTitles(offeredTitles()));
    if (found.isEmpty())
        return std::nullopt;
    // The position indexes offeredTitles() itself, so wordsOfTitles() must keep that list's order.
    return offeredTitles()[found.first()];
}

int openResult(const QString &id)
{
    const std::optional<qsizetype> position = titleOfResult(id, offeredTitles());
    if (!position) {
        std::fprintf(stderr, "%s: no list offers the search result '%s'\n", identity::kName,
                     outsideText(id).toLocal8Bit().constData());
        return 2;
    }
    // A failed start gives 1, distinct from the 2 of an unknown id.
    return startProgram(commandLineOf(offeredTitles()[*position].key), kNormalWindow) ? 0 : 1;
}
