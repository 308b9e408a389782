// The text of a hint document as the old editors left it, read once and again only when it changed.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

// The largest document whose text is read, as program start takes it.
inline constexpr qint64 kLargestDocument = 4 * 1024 * 1024;

// The lines of a document's bytes: a Windows Write document's text run (the characters its
// 128-byte header bounds), otherwise the whole file; valid UTF-8 as it stands, otherwise
// Windows-1252, as notepad.exe saved it; lines end at CR LF, LF or CR, and a final ^Z ends the text.
QStringList documentLines(const QByteArray &bytes);

// The bytes of the regular file at `path`, opened without waiting (a fifo or a device named like
// a document is no document) and read to at most `limit` bytes; "" with `why` set when it is no
// regular file, is larger than the limit or cannot be read.
struct DocumentBytes {
    QByteArray bytes;
    qint64 size = -1;                     // as the file's status gave it
    qint64 modified = 0;                  // its modification time, in nanoseconds
    QString why;                          // "" when read
};
DocumentBytes readDocumentBytes(const QByteArray &path, qint64 limit = kLargestDocument);

// The text of each document asked for, as `fold` makes it for comparing from the file's bytes
// (one folded line to a '\n'), read on the first ask and read again only when the file's size or modification time
// changed; a document that cannot be read has none. Only the folded text is kept: a line is
// read again from the file when it is to be shown.
class DocumentTexts
{
public:
    using Fold = std::function<QByteArray(const QByteArray &bytes)>;
    // `trustMs`: how long a file's size and time, once looked at, are taken as they were (0:
    // looked at each time), so that a search typed letter by letter looks at each but once or so.
    explicit DocumentTexts(Fold fold, int trustMs = 0) : m_fold(std::move(fold)), m_trustMs(trustMs) {}
    const QByteArray &foldedText(const QByteArray &path);
    // What is known of a document as it is now: its folded text, unless released, and a number
    // that grows each time the file is read again.
    struct Known {
        const QByteArray &folded;
        quint64 generation;
    };
    Known look(const QByteArray &path);
    // Lets the folded text go, keeping what the file was: unchanged, it is not read again.
    void release(const QByteArray &path);
    // Line `line` (from 0) of the document as it is now; "" where it has no such line.
    static QString lineOf(const QByteArray &path, qsizetype line);
    qsizetype reads() const { return m_reads; }   // how many times a file was read, for tests
    qsizetype size() const;                       // the bytes of folded text kept

private:
    struct Read {
        qint64 size = -1, modified = 0;
        QByteArray folded;
        quint64 generation = 0;
        qint64 lookedAt = -1;                       // on m_clock, ms
    };
    Fold m_fold;
    int m_trustMs = 0;
    QElapsedTimer m_clock;
    QHash<QByteArray, Read> m_read;
    qsizetype m_reads = 0;
    quint64 m_generation = 0;
};
