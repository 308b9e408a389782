// Program start's whole check of "PROGRAM ARG": the document, then the viewer that is to open it.
#pragma once

#include "hostfiles.h"
#include "refusal.h"

#include <QByteArray>
#include <QString>
#include <variant>

// What the checks let start: the viewer, on the file the document path leads to.
struct ToStart {
    QString program;
    QByteArray document;
    Viewer viewer;
};

// Checks "PROGRAM ARG" against the host system handed over (setHostSystem()), as it is on disk
// now, and says what would start or why nothing may. It starts nothing and tells nobody.
std::variant<ToStart, Refusal> checkStart(const QString &commandLine);
