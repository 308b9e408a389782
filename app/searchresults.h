// What the desktop's search hands hintro: the words the window starts on, a result opened with the window's box, and hintro --search.
#pragma once

#include "catalogue.h"

#include <QString>
#include <QStringList>
#include <optional>

struct DriveFolder;

// The title the desktop's search finds first for `terms`; none where it finds nothing.
std::optional<OfferedTitle> bestMatch(const QStringList &terms);

// Opens the title of a search result id ("SYSTEM/KEY", exactly; "vocabulary" for the
// vocabulary, as the book opens it) as OK does in the window, a
// refusal told in the window's message box and on stderr: 0 when the viewer started, 1 when it
// did not, 2 for an id that is no title's. The application object must have been made.
int openResult(const QString &id);

// hintro --search: what the desktop's search finds for `terms` in the drive folder, best first,
// one line each, "SYSTEM<tab>TITLE<tab>DOCUMENT<tab>LINE<tab>TEXT" (LINE and TEXT empty for a
// title found by its words; the vocabulary's system is "vocabulary"). 1 when it found something,
// 0 when it found nothing, -1 when the lines could not be written.
int printSearch(const QStringList &terms, const DriveFolder &drive);
