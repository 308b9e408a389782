// The text of a hint document as the old editors left it, read once and again only when it changed.
#include "documenttext.h"

#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Windows-1252 from 0x80 to 0x9f; the five bytes it leaves unassigned stand for themselves, as
// Windows itself maps them. Every other byte is the Latin-1 character of that number.
constexpr char16_t kWindows1252High[32] = {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
    0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008d, 0x017d, 0x008f,
    0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
    0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178,
};

QString fromWindows1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = QChar(byte >= 0x80 && byte < 0xa0 ? kWindows1252High[byte - 0x80] : char16_t(byte));
    }
    return text;
}

QString decoded(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? fromWindows1252(bytes) : text;
}

quint32 little32(const QByteArray &bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// A Windows Write document begins with a 128-byte header: its kind (0x31be, or 0x32be with
// pictures and objects), a zero word, the tool word 0xab00 and four zero words; at offset 14 the
// end of its text, which starts right after the header. The formatting follows the text.
QByteArray writeText(const QByteArray &bytes)
{
    if (bytes.size() < 128)
        return {};
    const auto word = [&](qsizetype at) {
        return quint16(static_cast<unsigned char>(bytes.at(at)) | static_cast<unsigned char>(bytes.at(at + 1)) << 8);
    };
    if ((word(0) != 0xbe31 && word(0) != 0xbe32) || word(2) != 0 || word(4) != 0xab00)
        return {};
    for (qsizetype at = 6; at < 14; at += 2)
        if (word(at) != 0)
            return {};
    const quint32 end = little32(bytes, 14);
    if (end < 128 || end > quint32(bytes.size()))
        return {};
    return bytes.mid(128, end - 128);
}
} // namespace

QStringList documentLines(const QByteArray &bytes)
{
    QByteArray text = writeText(bytes);
    if (text.isNull())
        text = bytes;
    if (const qsizetype end = text.indexOf('\x1a'); end >= 0)   // ^Z: the end of a DOS text
        text.truncate(end);
    QString all = decoded(text);
    all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    all.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = all.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();                                    // the last line's own end
    return lines;
}

DocumentBytes readDocumentBytes(const QByteArray &path, qint64 limit)
{
    DocumentBytes read;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        read.why = QString::fromLocal8Bit(std::strerror(errno));
        return read;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        read.why = QStringLiteral("not a regular file");
    } else if (status.st_size > limit) {
        read.why = QStringLiteral("larger than %1 bytes").arg(limit);
    } else {
        read.size = status.st_size;
        read.modified = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
        // As much as its status says, and one more byte to see that it ended there; no more
        // than the limit, whatever the file has grown to since.
        read.bytes.resize(qsizetype(std::min<qint64>(status.st_size, limit)) + 1);
        qsizetype got = 0;
        while (got < read.bytes.size()) {
            const ssize_t n = ::read(fd, read.bytes.data() + got, size_t(read.bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                read.why = QString::fromLocal8Bit(std::strerror(errno));
                break;
            }
            if (n == 0)
                break;
            got += n;
            if (got == read.bytes.size() && got <= limit)
                read.bytes.resize(std::min<qsizetype>(got * 2, qsizetype(limit) + 1));
        }
        read.bytes.truncate(got);
        if (read.why.isEmpty() && got > limit)
            read.why = QStringLiteral("larger than %1 bytes").arg(limit);
    }
    ::close(fd);
    if (!read.why.isEmpty())
        read.bytes.clear();
    return read;
}

const QByteArray &DocumentTexts::foldedText(const QByteArray &path)
{
    return look(path).folded;
}

void DocumentTexts::release(const QByteArray &path)
{
    if (const auto known = m_read.find(path); known != m_read.end())
        known->folded = QByteArray();
}

DocumentTexts::Known DocumentTexts::look(const QByteArray &path)
{
    Read &known = m_read[path];
    if (!m_clock.isValid())
        m_clock.start();
    if (m_trustMs > 0 && known.lookedAt >= 0 && m_clock.elapsed() - known.lookedAt < m_trustMs)
        return { known.folded, known.generation };
    known.lookedAt = m_clock.elapsed();
    struct stat status {};
    const bool there = ::stat(path.constData(), &status) == 0;
    const qint64 modified = there ? qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec : 0;
    if (there && known.size == status.st_size && known.modified == modified)
        return { known.folded, known.generation };
    ++m_reads;
    known.generation = ++m_generation;
    const DocumentBytes read = readDocumentBytes(path);
    // What could not be read is not tried again until it changes either.
    known.size = there ? qint64(status.st_size) : -1;
    known.modified = modified;
    known.folded = read.why.isEmpty() ? m_fold(read.bytes) : QByteArray();
    known.folded.squeeze();
    return { known.folded, known.generation };
}

QString DocumentTexts::lineOf(const QByteArray &path, qsizetype line)
{
    const DocumentBytes read = readDocumentBytes(path);
    const QStringList lines = documentLines(read.bytes);
    return line >= 0 && line < lines.size() ? lines.at(line) : QString();
}

qsizetype DocumentTexts::size() const
{
    qsizetype bytes = 0;
    for (const Read &read : m_read)
        bytes += read.folded.size();
    return bytes;
}
