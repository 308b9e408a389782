// Whether a title's document is in the drive folder, found by the same rules as the window's start.
#pragma once

#include <QByteArray>
#include <QString>

// True when the document of `commandLine` ("notepad.exe c:\hintro\doom.txt") is a readable file
// inside `driveFolder`, its path's letter case and symbolic links resolved as the window
// resolves them when it opens it. False for no drive folder.
bool documentPresent(const QByteArray &driveFolder, const QString &commandLine);
