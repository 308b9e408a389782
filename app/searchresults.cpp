// The desktop's search reaching hintro: its best match for the window's start, its exact result opened.
#include "searchresults.h"

#include "outsidetext.h"
#include "startprogram.h"
#include "documentfiles.h"
#include "hintsearch.h"
#include "streams.h"
#include "titlesearch.h"

#include <QHash>


std::optional<OfferedTitle> bestMatch(const QStringList &terms)
{
    const QList<qsizetype> found = TitleSearch(offeredTitles()).found(terms);
    if (found.isEmpty())
        return std::nullopt;
    return offeredTitles()[found.first()];
}

int openResult(const QString &id)
{
    if (id == QLatin1String(kVocabularyId))
        return startProgram(vocabularyCommandLine(), kNormalWindow) ? 0 : 1;
    const std::optional<qsizetype> position = titleOfResult(id, offeredTitles());
    if (!position) {
        complain(QStringLiteral("no list offers the search result '%1'"), { id });
        return 2;
    }
    return startProgram(commandLineOf(offeredTitles()[*position].key), kNormalWindow) ? 0 : 1;
}

int printSearch(const QStringList &terms, const DriveFolder &drive)
{
    const QList<OfferedTitle> &titles = offeredTitles();
    QHash<qsizetype, DocumentFile> files;                // each document checked once
    const auto fileOf = [&](qsizetype title) -> const DocumentFile & {
        auto known = files.find(title);
        if (known == files.end()) {
            const Document &row = title == HintFound::kVocabulary ? vocabulary() : *documentOf(titles[title].key);
            known = files.insert(title, documentFile(drive, { QLatin1String(row.program), QLatin1String(row.path) }));
        }
        return *known;
    };
    const Presence present = [&](const QList<qsizetype> &asked) {
        QList<bool> installed;
        for (const qsizetype title : asked)
            installed.append(fileOf(title).presence == DocumentFile::Present);
        return installed;
    };
    const InstalledFile installed = [&](qsizetype title) -> std::optional<QByteArray> {
        const DocumentFile &file = fileOf(title);
        return file.presence == DocumentFile::Present ? std::optional(file.path) : std::nullopt;
    };
    HintSearch search(titles);
    const QList<HintFound> found = search.found(terms, present, installed);
    QByteArray lines;
    for (const HintFound &one : found) {
        const bool vocabulary = one.title == HintFound::kVocabulary;
        QStringList fields { vocabulary ? QStringLiteral("vocabulary") : titles[one.title].system,
                             vocabulary ? QStringLiteral("Vocabulary") : shownTitle(titles[one.title]),
                             outsideText(fileOf(one.title).path) };
        if (one.hit)
            fields << QString::number(one.hit->line + 1) << outsideText(search.shown(one, terms).whole);
        else
            fields << QString() << QString();
        lines += fields.join(u'\t').toUtf8() + '\n';
    }
    if (!writeOutput(lines))
        return -1;
    return found.isEmpty() ? 0 : 1;
}
