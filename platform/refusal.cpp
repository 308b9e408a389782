// The words of each refusal of program start: one row a refusal.
#include "internal/refusal.h"

#include "documentfiles.h"
#include "outsidetext.h"

#include <iterator>

namespace {
// The lookup in worded() goes by position and never reads kind; the field is there so that the
// compiler can check each row against its place.
struct Wording {
    Refusal::Kind kind;
    const char *text;
};
// %P is the program, %D the document's DOS path, %1 to %3 the refusal's host paths, %R its reason.
constexpr Wording kWordings[] = {
    { Refusal::NoDriveFolder,       "Cannot open the document %D: %R" },
    { Refusal::NotOnDrive,          "Cannot start %P on \"%D\": only a document on drive c:, inside %1, can be opened." },
    { Refusal::LinkLoop,            "Cannot open the document %D: the symbolic links of %1 go round in a loop." },
    { Refusal::TooManyLinks,        "Cannot open the document %D: %1 leads through more than %R symbolic links "
                                    "(too many symbolic links)." },
    { Refusal::LeadsOutside,        "Cannot open the document %D: %1 leads to %2, outside the drive folder %3." },
    { Refusal::FolderRefused,       "Cannot open the document %D: the folder %1 cannot be entered: %R." },
    { Refusal::NotAFile,            "Cannot open the document %D: %1 is %R, not a file." },
    { Refusal::Unreadable,          "Cannot read the document %D (%1): %R." },
    { Refusal::ViewerLinkToNothing, "Cannot start %P: %1 on PATH is a symbolic link to %2, which does not exist." },
    { Refusal::ViewerLinkLoop,      "Cannot start %P: %1 on PATH is a symbolic link that goes round in a loop." },
    { Refusal::ViewerTooManyLinks,  "Cannot start %P: %1 on PATH is a symbolic link that leads through more than %R "
                                    "symbolic links (too many symbolic links)." },
    { Refusal::NoViewer,            "Cannot start %P: there is no program of that name on PATH, "
                                    "and no xdg-open to stand in for it." },
    { Refusal::MissingDocument,     "Cannot find the document %D (looked for %1)." },
    { Refusal::ViewerFailed,        "Cannot start %P (%1): %R." },
};
// The array takes its size from its rows, so this catches a row too many, which the loop in
// inKindOrder() would not reach, as well as one too few.
static_assert(std::size(kWordings) == kRefusalKinds, "every refusal has its words");

// Row i must hold the kind whose value is i, since worded() uses the kind as an index. Swapping
// two rows would give both refusals the wrong words, so it stops the build instead.
constexpr bool inKindOrder()
{
    for (int i = 0; i < kRefusalKinds; ++i)
        if (kWordings[i].kind != i)
            return false;
    return true;
}
static_assert(inKindOrder(), "the wordings are in the order of the kinds");
} // namespace

// The order of paths matters: the first fills %1, the second %2, the third %3. LeadsOutside needs
// all three: the path, where it leads and the drive folder. The reason must fit its sentence: a
// noun phrase for NotAFile, the limit for TooManyLinks.
Refusal refusalOf(const NamedDocument &document, Refusal::Kind kind, QList<QByteArray> paths, QString reason)
{
    return { kind, document.program, document.dosPath, std::move(paths), std::move(reason) };
}

QString worded(const Refusal &refusal)
{
    const QString text = QString::fromUtf8(kWordings[refusal.kind].text);
    QString said;
    for (qsizetype at = 0; at < text.size(); ++at) {
        // A null marker, for plain text or a % at the very end, matches no case below.
        const QChar marker = at + 1 < text.size() && text[at] == QLatin1Char('%') ? text[at + 1] : QChar();
        if (marker == QLatin1Char('P'))
            said += refusal.program;
        else if (marker == QLatin1Char('D'))
            said += refusal.document;
        else if (marker == QLatin1Char('R'))
            said += refusal.reason;
        else if (marker >= QLatin1Char('1') && marker <= QLatin1Char('3'))
            said += outsideText(refusal.paths.value(marker.digitValue() - 1));
        else {
            // A % before any other character stays as it is, and that character is looked at next.
            said += text[at];
            continue;
        }
        // Steps over the marker's second character. What was filled in is never scanned again, so
        // a path containing "%R" keeps it.
        ++at;
    }
    return said;
}
