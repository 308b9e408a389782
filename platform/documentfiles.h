// Documents in the drive folder, found and checked as program start finds them, with Qt Core alone.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The folder that stands for drive c:, where every document path leads.
struct DriveFolder {
    QByteArray path;                      // absolute, byte for byte; "" when none could be formed
    QString problem;                      // then why, in words for the user
};

// A document as a command line "PROGRAM ARG" names it: the program that is to open it, and ARG.
struct NamedDocument {
    QString program;                      // "notepad.exe"
    QString dosPath;                      // "c:\hintro\doom.txt"
};

// The file a start of each document would hand its viewer, found as the start finds it, with
// nothing started: its host path (where one is named at all, where it is looked for) and
// whether a file is there, or that the start would refuse it, with the message it would tell
// (one line, outside text escaped), such as a folder on the way that may not be entered.
struct DocumentFile {
    enum Presence { Present, Missing, Refused };
    QByteArray path;
    Presence presence = Missing;
    QString refusal;                      // for Refused
};
QList<DocumentFile> documentFiles(const DriveFolder &drive, const QList<NamedDocument> &documents);
DocumentFile documentFile(const DriveFolder &drive, const NamedDocument &document);   // one of them
