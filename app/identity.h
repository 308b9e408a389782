// hintro's identity: its name, version and desktop entry, its help text, and its drive folder's names.
#pragma once

#include "desktopnames.h"

#include <QString>

namespace identity {

inline constexpr char kName[] = "hintro";
inline constexpr char kVersion[] = HINTRO_VERSION;
inline constexpr const auto &kDesktopFileName = desktopnames::kApplicationId;   // the desktop entry, as the application id

// The drive folder, which stands for drive c:, is named by this variable, or lies in this
// folder under the user's data folder.
inline constexpr char kDriveFolderVariable[] = "HINTRO_DRIVE_C";
inline constexpr char kDriveFolderInData[] = "hintro/drive_c";
// The folder of the drive folder that holds the documents, drive c:'s \hintro\.
inline constexpr char kDocumentFolder[] = "hintro/";

// What --help says above the options: what the program does and where its documents are;
// `documentFolder` is the folder the program would use, or why there is none.
QString helpText(const QString &documentFolder);

} // namespace identity
