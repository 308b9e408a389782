// What the tests work out from the title catalogue and the document table.
#include "tables.h"

#include <algorithm>

namespace expected {

QStringList titles(Titles keys)
{
    QStringList list;
    for (const char *key : keys)
        list << QLatin1String(key);
    return list;
}

// The match is exact, trailing space included: "Doom" gives the line for doom.txt, "Doom " the one
// for doom32x.txt.
QString commandLineOf(const QString &title)
{
    for (const DocumentRow &row : documents)
        if (title == QLatin1String(row.title))
            return QLatin1String(row.commandLine);
    return {};
}

bool listsBefore(const QString &a, const QString &b)
{
    // Pairs compare by group first, so a non-letter (0) sorts before any letter (1): "Ecco 2: The
    // Tides of Time" comes before "Ecco the Dolphin" because '2' ranks below 't'.
    auto rank = [](QChar c) {
        return c.isLetter() ? std::pair(1, int(c.toLower().unicode())) : std::pair(0, int(c.unicode()));
    };
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        if (rank(a[i]) != rank(b[i]))
            return rank(a[i]) < rank(b[i]);
    // With no difference over the common length, the shorter text goes first: "Doom" before "Doom
    // ".
    return a.size() < b.size();
}

QStringList shownAsListed(Titles keys)
{
    QStringList list = titles(keys);
    // Stable, so keys that differ only in case, which rank as equal, keep their catalogue order.
    std::stable_sort(list.begin(), list.end(), listsBefore);
    return list;
}

QList<Offered> offeredTitles()
{
    QList<Offered> offered;
    for (const SystemChoice &shown : menuChoices) {
        if (!shown.system)
            continue;
        QStringList keys;
        for (std::span<const SystemChoice> choices : { std::span<const SystemChoice>(menuChoices),
                                                       std::span<const SystemChoice>(dropDownChoices) })
            for (const SystemChoice &choice : choices)
                if (choice.system && QLatin1String(choice.system) == QLatin1String(shown.system))
                    for (const QString &key : titles(choice.titles))
                        if (!keys.contains(key))
                            keys << key;
        std::stable_sort(keys.begin(), keys.end(), listsBefore);
        for (const QString &key : keys)
            offered.append({ QLatin1String(shown.system), key });
    }
    return offered;
}

} // namespace expected
