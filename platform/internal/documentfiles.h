// The checks of one document path in the drive folder: the file it leads to, or what they refused.
#pragma once

#include "hostfiles.h"
#include "refusal.h"

#include <QByteArray>
#include <variant>

struct DriveFolder;
struct NamedDocument;

// The drive folder with its links followed, once for every document checked at one time.
Reached reachedDrive(const DriveFolder &drive);

// What the checks of a document path find: the file it leads to, and whether one is there.
struct OnDisk {
    QByteArray document;
    bool exists = false;
};
struct Looked {
    QByteArray named;                     // the host path the DOS path names; "" for none
    std::variant<OnDisk, Refusal> found;
};

// `reached` is reachedDrive(drive); `read`, where given, keeps the folders read for the next checks.
Looked checkDocument(const NamedDocument &document, const DriveFolder &drive, const Reached &reached,
                     FolderEntries *read = nullptr);
