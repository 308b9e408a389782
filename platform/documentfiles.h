// Documents of "PROGRAM ARG" in the drive folder, found and checked as program start finds them, with Qt Core alone.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The folder that stands for drive c:, where every document path leads.
struct DocumentDrive {
    QByteArray folder;                    // absolute, byte for byte; "" when none could be formed
    QString none;                         // then why, as the message says it
};

// The file a start of each "PROGRAM ARG" would hand its viewer, found as the start finds it,
// with nothing started: its host path and whether a file is there, or the message the start
// would tell for the document (where one is named at all, path is where it is looked for).
struct DocumentFile {
    QByteArray path;
    bool present = false;
    QString refusal;
};
QList<DocumentFile> documentFiles(const DocumentDrive &drive, const QStringList &commandLines);
