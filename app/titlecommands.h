// hintro --list, --open and --vocabulary: the window's titles and documents, reached with no window.
#pragma once

#include <QString>
#include <optional>

struct DriveFolder;

// One line a title the window offers, "SYSTEM<tab>TITLE<tab>DOCUMENT<tab>HOST-PATH<tab>present"
// or "missing", on standard output; where a document is refused (a folder on the way that may not
// be entered, a link out of the drive folder), "refused" and the refusal's words in a sixth field,
// and those words on stderr too. False when the lines could not be written.
bool listTitles(const DriveFolder &drive);

// Opens a title's document as OK does in the window: the exit status, 0 when the viewer
// started, 1 when it was refused or could not start, 2 for a title that is not offered (on
// that system) or is on more than one; stderr says why. TITLE and SYSTEM match a title's key
// and system without regard to the case of ASCII letters and to spaces at either end.
int openTitle(const QString &title, const std::optional<QString> &system);

// Opens the vocabulary document as the book does: 0 when the viewer started, else 1.
int openVocabulary();
