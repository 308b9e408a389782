// What the desktop's search hands hintro: the words the window starts on, a result opened with the window's box.
#pragma once

#include "catalogue.h"

#include <QString>
#include <QStringList>
#include <optional>

// The title the desktop's search finds first for `terms`; none where it finds nothing.
std::optional<OfferedTitle> bestMatch(const QStringList &terms);

// Opens the title of a search result id ("SYSTEM/KEY", exactly) as OK does in the window, a
// refusal told in the window's message box and on stderr: 0 when the viewer started, 1 when it
// did not, 2 for an id that is no title's. The application object must have been made.
int openResult(const QString &id);
