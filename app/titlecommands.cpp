// The titles and documents on the command line: the catalogue the window reads, the start it makes.
#include "titlecommands.h"

#include "catalogue.h"
#include "documentfiles.h"
#include "outsidetext.h"
#include "startprogram.h"
#include "streams.h"

#include <QStringList>
#include <variant>

namespace {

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

// The document a title's row names, as program start checks it.
NamedDocument namedDocument(const Document &document)
{
    return { QLatin1String(document.program), QLatin1String(document.path) };
}

// A title's line of --list: its fields, tab-separated; a refused document's words in a sixth.
QByteArray listLine(const OfferedTitle &title, const Document &document, const DocumentFile &file)
{
    static constexpr const char *kPresence[] = { "present", "missing", "refused" };
    QStringList fields = { title.system, shownTitle(title), QLatin1String(document.path), outsideText(file.path),
                           QLatin1String(kPresence[file.presence]) };
    if (file.presence == DocumentFile::Refused)
        fields << file.refusal;
    return fields.join(QLatin1Char('\t')).toLocal8Bit() + '\n';
}

// The systems in the Select menu's order.
QStringList systemsOffered()
{
    QStringList systems;
    for (const OfferedTitle &offered : offeredTitles())
        if (!systems.contains(offered.system))
            systems << offered.system;
    return systems;
}

// The line that asks for one of the systems a title is on, with the command for each.
QString pickOne(const QString &named, const QList<OfferedTitle> &found)
{
    QStringList on, commands;
    for (const OfferedTitle &offered : found) {
        on << offered.system;
        commands << QStringLiteral("hintro --open %1 --system %2")
                        .arg(shellQuoted(shownTitle(offered)), shellQuoted(offered.system));
    }
    return QStringLiteral("the title %1 is on %2; pick one: %3")
        .arg(named, on.join(QLatin1String(" and on ")), commands.join(QLatin1String(", or ")));
}

// The one title TITLE names (on SYSTEM), or the line that says why there is none.
std::variant<OfferedTitle, QString> titleNamed(const QString &title, const std::optional<QString> &system)
{
    QString systemNamed;                            // the one --system names, as the window names it
    QList<OfferedTitle> found;
    for (const OfferedTitle &offered : offeredTitles()) {
        if (system && matchable(offered.system) != matchable(*system))
            continue;
        if (system)
            systemNamed = offered.system;
        if (matchable(offered.key) == matchable(title))
            found.append(offered);
    }
    const QString named = QLatin1Char('\'') + outsideText(title) + QLatin1Char('\'');
    if (system && systemNamed.isEmpty())
        return QStringLiteral("no system '%1' for the title %2; the systems are %3")
            .arg(outsideText(*system), named, systemsOffered().join(QLatin1String(", ")));
    if (found.isEmpty())
        return system ? QStringLiteral("%1 has no title %2; 'hintro --list' shows each system's titles").arg(systemNamed, named)
                      : QStringLiteral("no list offers the title %1; 'hintro --list' shows the titles").arg(named);
    if (found.size() > 1)
        return pickOne(named, found);
    return found.first();
}
} // namespace

bool listTitles(const DriveFolder &drive)
{
    if (drive.path.isEmpty())
        complain(QStringLiteral("Cannot tell where the documents go: %1").arg(drive.problem));
    const QList<OfferedTitle> &offered = offeredTitles();
    QList<const Document *> rows;
    QList<NamedDocument> named;
    for (const OfferedTitle &title : offered) {
        rows << documentOf(title.key);
        named << namedDocument(*rows.last());
    }
    named << namedDocument(vocabulary());          // the book's, last: "vocabulary" is no system
    // With no drive folder, every document is missing: that has been said once, above.
    const QList<DocumentFile> files = drive.path.isEmpty() ? QList<DocumentFile>(named.size()) : documentFiles(drive, named);
    QByteArray lines;
    for (qsizetype i = 0; i < named.size(); ++i) {
        if (files[i].presence == DocumentFile::Refused)
            complain(files[i].refusal);
        lines += i < offered.size() ? listLine(offered[i], *rows[i], files[i])
                                    : listLine({ QStringLiteral("vocabulary"), QStringLiteral("Vocabulary") }, vocabulary(), files[i]);
    }
    return writeOutput(lines);
}

int openTitle(const QString &title, const std::optional<QString> &system)
{
    const auto named = titleNamed(title, system);
    if (const QString *problem = std::get_if<QString>(&named)) {
        complain(*problem);
        return 2;
    }
    return start(commandLineOf(std::get<OfferedTitle>(named).key));
}

int openVocabulary()
{
    return start(vocabularyCommandLine());
}
