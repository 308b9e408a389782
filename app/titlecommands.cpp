// The titles and documents on the command line: the catalogue the window reads, the start it makes.
#include "titlecommands.h"

#include "catalogue.h"
#include "documentfiles.h"
#include "drivefolder.h"
#include "identity.h"
#include "outsidetext.h"
#include "startprogram.h"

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
    QString folded = text.mid(from, to - from);
    for (QChar &c : folded)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return folded;
}

QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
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
    commandLines << vocabularyCommandLine();        // the book's, last: "vocabulary" is no system
    const QList<DocumentFile> files = drive.path.isEmpty() ? QList<DocumentFile>(commandLines.size()) : documentFiles({ drive.path, drive.problem }, commandLines);
    QByteArray lines;
    for (qsizetype i = 0; i < commandLines.size(); ++i) {
        const DocumentFile &file = files[i];
        if (!file.refusal.isEmpty() && !drive.path.isEmpty())
            complain(file.refusal);
        const bool title = i < offered.size();
        const QStringList fields = { title ? offered[i].system : QStringLiteral("vocabulary"),
                                     title ? shownTitle(offered[i]) : QStringLiteral("Vocabulary"), commandLines[i].section(QLatin1Char(' '), 1),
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
        complain(system ? QStringLiteral("%1 has no title %2; 'hintro --list' shows each system's titles").arg(systemNamed, named)
                        : QStringLiteral("no list offers the title %1; 'hintro --list' shows the titles").arg(named));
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
