// The titles and documents on the command line: the catalogue the window reads, the start it makes.
#include "titlecommands.h"

#include "catalogue.h"
#include "documentfiles.h"
#include "drivefolder.h"
#include "identity.h"
#include "outsidetext.h"
#include "startprogram.h"
#include "titlesearch.h"

#include <QStringList>
#include <cstdio>

namespace {
void complain(const QString &text)
{
    std::fprintf(stderr, "%s: %s\n", identity::kName, text.toLocal8Bit().constData());
}

// A title or system as the user may type it: ASCII letters in either case, spaces around it.
QString matchable(const QString &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && text[from] == QLatin1Char(' '))
        ++from;
    while (to > from && text[to - 1] == QLatin1Char(' '))
        --to;
    return folded(text.mid(from, to - from), Folding::Case);
}

QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// "did you mean 'TITLE' (SYSTEM), ...?" with up to five titles the desktop's search finds for
// what was typed (on `system` only, where one is named); "" where it finds none.
QString suggestions(const QString &typed, const QString &system)
{
    const QList<OfferedTitle> &offered = offeredTitles();
    QStringList named;
    for (qsizetype position : TitleSearch(offered).found({ typed })) {
        if (!system.isEmpty() && offered[position].system != system)
            continue;
        named << QStringLiteral("'%1' (%2)").arg(shownTitle(offered[position]), offered[position].system);
        if (named.size() == 5)
            break;
    }
    return named.isEmpty() ? QString() : QStringLiteral("did you mean %1?").arg(named.join(QLatin1String(", ")));
}

int start(const QString &commandLine)
{
    const Started started = tryStart(commandLine);
    if (started.task)
        return 0;
    complain(started.refusal);
    return 1;
}
} // namespace

bool listTitles(const DriveFolder &drive)
{
    if (drive.path.isEmpty())
        complain(QStringLiteral("Cannot tell where the documents go: %1").arg(drive.problem));
    const QList<OfferedTitle> &offered = offeredTitles();
    QStringList commandLines;
    for (const OfferedTitle &title : offered)
        commandLines << commandLineOf(title.key);
    const QList<DocumentFile> files = drive.path.isEmpty() ? QList<DocumentFile>(offered.size()) : documentFiles({ drive.path, drive.problem }, commandLines);
    QByteArray lines;
    for (qsizetype i = 0; i < offered.size(); ++i) {
        const DocumentFile &file = files[i];
        if (!file.refusal.isEmpty() && !drive.path.isEmpty())
            complain(file.refusal);
        const QStringList fields = { offered[i].system, shownTitle(offered[i]), commandLines[i].section(QLatin1Char(' '), 1),
                                     outsideText(file.path), QLatin1String(file.present ? "present" : "missing") };
        lines += fields.join(QLatin1Char('\t')).toLocal8Bit() + '\n';
    }
    return std::fwrite(lines.constData(), 1, size_t(lines.size()), stdout) == size_t(lines.size())
        && std::fflush(stdout) == 0 && !std::ferror(stdout);
}

int openTitle(const QString &title, const std::optional<QString> &system)
{
    QStringList systems;                            // in the Select menu's order
    QString systemNamed;                            // the one --system names, as the window names it
    QList<OfferedTitle> found;
    for (const OfferedTitle &offered : offeredTitles()) {
        if (!systems.contains(offered.system))
            systems << offered.system;
        if (system && matchable(offered.system) != matchable(*system))
            continue;
        if (system)
            systemNamed = offered.system;
        if (matchable(offered.key) == matchable(title))
            found.append(offered);
    }
    const QString named = QLatin1Char('\'') + outsideText(title) + QLatin1Char('\'');
    if (system && systemNamed.isEmpty()) {
        complain(QStringLiteral("no system '%1' for the title %2; the systems are %3")
                     .arg(outsideText(*system), named, systems.join(QLatin1String(", "))));
        return 2;
    }
    if (found.isEmpty()) {
        QString hint = suggestions(title, systemNamed);
        if (hint.isEmpty())
            hint = system ? QStringLiteral("'hintro --list' shows each system's titles") : QStringLiteral("'hintro --list' shows the titles");
        complain(system ? QStringLiteral("%1 has no title %2; %3").arg(systemNamed, named, hint)
                        : QStringLiteral("no list offers the title %1; %2").arg(named, hint));
        return 2;
    }
    if (found.size() > 1) {
        QStringList on, commands;
        for (const OfferedTitle &offered : found) {
            on << offered.system;
            commands << QStringLiteral("hintro --open %1 --system %2")
                            .arg(shellQuoted(shownTitle(offered)), shellQuoted(offered.system));
        }
        complain(QStringLiteral("the title %1 is on %2; pick one: %3")
                     .arg(named, on.join(QLatin1String(" and on ")), commands.join(QLatin1String(", or "))));
        return 2;
    }
    return start(commandLineOf(found.first().key));
}

int openVocabulary()
{
    return start(vocabularyCommandLine());
}
