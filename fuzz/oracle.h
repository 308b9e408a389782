// What the fuzz targets share: reading an input as choices, and telling a finding.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

// A finding: what the oracle saw, then an abort, which libFuzzer keeps as a crash input.
[[noreturn]] inline void finding(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "finding: %s%s%s\n", what, detail.isEmpty() ? "" : ": ", detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}
#define FUZZ_CHECK(condition, detail) \
    do { if (!(condition)) finding(#condition, detail); } while (false)

// The input read front to back as choices; past its end every choice is 0 and every run empty.
class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_at >= m_size; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint32_t below(uint32_t n) { return n ? (uint32_t(byte()) | uint32_t(byte()) << 8) % n : 0; }
    template <typename T> T pick(std::initializer_list<T> choices) { return choices.begin()[below(uint32_t(choices.size()))]; }
    // A run of bytes: its length first, at most `most`.
    QByteArray run(uint32_t most)
    {
        const uint32_t length = below(most + 1);
        const size_t taken = std::min<size_t>(length, m_size - std::min(m_at, m_size));
        const QByteArray bytes(reinterpret_cast<const char *>(m_data + m_at), qsizetype(taken));
        m_at += taken;
        return bytes;
    }
    QByteArray rest()
    {
        const QByteArray bytes = m_at < m_size ? QByteArray(reinterpret_cast<const char *>(m_data + m_at), qsizetype(m_size - m_at)) : QByteArray();
        m_at = m_size;
        return bytes;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

// The characters that would reorder a line or break it: the bidirectional embeddings,
// overrides and isolates by Qt's own Unicode tables, the three marks, and the line and
// paragraph separators.
inline bool reordersOrBreaks(char32_t c)
{
    switch (QChar::direction(c)) {
    case QChar::DirLRE: case QChar::DirLRO: case QChar::DirRLE: case QChar::DirRLO: case QChar::DirPDF:
    case QChar::DirLRI: case QChar::DirRLI: case QChar::DirFSI: case QChar::DirPDI:
        return true;
    default:
        break;
    }
    const QChar::Category category = QChar::category(c);
    return c == 0x200e || c == 0x200f || c == 0x061c
        || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

// What is wrong with `text` as one escaped line, or "" when nothing is: no C0 or C1 control,
// no DEL, nothing that reorders or breaks the line, no lone surrogate.
inline QString notOneLine(const QString &text)
{
    for (qsizetype at = 0; at < text.size(); ++at) {
        char32_t c = text[at].unicode();
        if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[at], text[at + 1]);
            ++at;
        } else if (text[at].isSurrogate()) {
            return QStringLiteral("a lone surrogate at %1").arg(at);
        }
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || reordersOrBreaks(c))
            return QStringLiteral("U+%1 at %2").arg(uint(c), 4, 16, QLatin1Char('0')).arg(at);
    }
    return {};
}
