// Refusals as data: what program start refused and the paths it names, and their wording.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct NamedDocument;

struct Refusal {
    enum Kind {
        NoDriveFolder,                    // reason: why there is none
        NotOnDrive,                       // paths: the drive folder
        LinkLoop,                         // paths: the path whose links go round
        TooManyLinks,                     // paths: that path; reason: the most links followed
        LeadsOutside,                     // paths: the document, where it leads, the drive folder
        FolderRefused,                    // paths: the folder on the way the system refused; reason: the system's
        NotAFile,                         // paths: where the document leads; reason: what it is
        Unreadable,                       // paths: where the document leads; reason: the system's
        ViewerLinkToNothing,              // paths: the link on PATH, its target
        ViewerLinkLoop,                   // paths: the link on PATH whose links go round
        ViewerTooManyLinks,               // paths: that link; reason: the most links followed
        NoViewer,
        MissingDocument,                  // paths: the file looked for
        ViewerFailed,                     // paths: the viewer; reason: the system's
    };
    Kind kind;
    QString program;                      // the command line's PROGRAM
    QString document;                     // its ARG, the DOS path
    QList<QByteArray> paths;              // host paths, byte for byte
    QString reason;
};
constexpr int kRefusalKinds = Refusal::ViewerFailed + 1;

// A refusal of the start of `document`, which every refusal names.
Refusal refusalOf(const NamedDocument &document, Refusal::Kind kind, QList<QByteArray> paths = {}, QString reason = {});

// The one line that tells the user of the refusal; the paths in it are shown as outside text.
QString worded(const Refusal &refusal);
