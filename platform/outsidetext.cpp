// Outside text shown as text: escapes for controls, bidirectional marks and bytes that are no UTF-8.
#include "outsidetext.h"

#include <algorithm>

namespace {
void appendHex(QString &shown, const char *prefix, uint value, int digits)
{
    shown += QLatin1String(prefix);
    shown += QString::number(value, 16).rightJustified(digits, QLatin1Char('0'));
}

// The characters that would reorder the text around them, or break its line.
bool isBidiOrBreak(char32_t c)
{
    return (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0x200e || c == 0x200f
        || c == 0x061c || c == 0x2028 || c == 0x2029;
}

// Appends one character of the outside text, escaped where it would act rather than show.
void appendShown(QString &shown, char32_t c)
{
    switch (c) {
    case '\\': shown += QLatin1String(R"(\\)"); return;
    case '\a': shown += QLatin1String(R"(\a)"); return;
    case '\b': shown += QLatin1String(R"(\b)"); return;
    case '\t': shown += QLatin1String(R"(\t)"); return;
    case '\n': shown += QLatin1String(R"(\n)"); return;
    case '\v': shown += QLatin1String(R"(\v)"); return;
    case '\f': shown += QLatin1String(R"(\f)"); return;
    case '\r': shown += QLatin1String(R"(\r)"); return;
    case 0x1b: shown += QLatin1String(R"(\e)"); return;
    }
    if (c < 0x20 || c == 0x7f)
        appendHex(shown, R"(\x)", c, 2);               // the character is its one byte
    else if ((c >= 0x80 && c <= 0x9f) || isBidiOrBreak(c) || (c >= 0xd800 && c <= 0xdfff))
        appendHex(shown, R"(\u)", c, 4);               // \x is kept for bytes that are no UTF-8
    else if (QChar::requiresSurrogates(c))
        shown.append(QChar(QChar::highSurrogate(c))).append(QChar(QChar::lowSurrogate(c)));
    else
        shown += QChar(char16_t(c));                   // with no string of its own: a listing shows many
}

bool isContinuation(uchar byte)
{
    return (byte & 0xc0) == 0x80;
}

// The length of the UTF-8 sequence at `at` and the character it encodes; 0 where the bytes
// there are no UTF-8: overlong forms, surrogates, past U+10FFFF or cut short.
int sequenceAt(const QByteArray &bytes, qsizetype at, char32_t &c)
{
    const auto byte = [&](qsizetype i) { return at + i < bytes.size() ? uchar(bytes[at + i]) : uchar(0); };
    const uchar first = byte(0);
    if (first < 0x80) {
        c = first;
        return 1;
    }
    int length;
    uchar low = 0x80, high = 0xbf;                     // what the second byte may be
    if (first >= 0xc2 && first <= 0xdf) {
        length = 2;
    } else if (first >= 0xe0 && first <= 0xef) {
        length = 3;
        if (first == 0xe0)
            low = 0xa0;                                // else overlong
        if (first == 0xed)
            high = 0x9f;                               // else a surrogate
    } else if (first >= 0xf0 && first <= 0xf4) {
        length = 4;
        if (first == 0xf0)
            low = 0x90;
        if (first == 0xf4)
            high = 0x8f;                               // else past U+10FFFF
    } else {
        return 0;
    }
    if (byte(1) < low || byte(1) > high)
        return 0;
    char32_t value = first & (0x7f >> length);
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(byte(i)))
            return 0;
        value = (value << 6) | (byte(i) & 0x3f);
    }
    c = value;
    return length;
}

// The lone surrogates that stand for a byte that is no UTF-8: U+DC80-U+DCFF, as bytes 0x80-0xff.
// Only where they are alone: the low half of a pair is no byte.
constexpr char16_t kKeptByte = 0xdc00;
bool isKeptByte(QChar unit)
{
    return unit.unicode() >= kKeptByte + 0x80 && unit.unicode() <= kKeptByte + 0xff;
}
} // namespace

QString outsideText(const QByteArray &bytes)
{
    // Most paths are printable ASCII with no backslash, and are shown as they are.
    if (std::all_of(bytes.begin(), bytes.end(), [](char b) { return b >= 0x20 && b < 0x7f && b != '\\'; }))
        return QString::fromLatin1(bytes);
    QString shown;
    shown.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t c;
        if (const int length = sequenceAt(bytes, at, c)) {
            appendShown(shown, c);
            at += length;
        } else {
            appendHex(shown, R"(\x)", uchar(bytes[at]), 2);
            ++at;
        }
    }
    return shown;
}

QString outsideText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar unit = text[at];
        if (unit.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            appendShown(shown, QChar::surrogateToUcs4(unit, text[at + 1]));
            ++at;
        } else if (isKeptByte(unit)) {
            appendHex(shown, R"(\x)", unit.unicode() - kKeptByte, 2);
        } else {
            appendShown(shown, unit.unicode());
        }
    }
    return shown;
}

QString textKeepingBytes(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t c;
        if (const int length = sequenceAt(bytes, at, c)) {
            if (QChar::requiresSurrogates(c))
                text.append(QChar(QChar::highSurrogate(c))).append(QChar(QChar::lowSurrogate(c)));
            else
                text += QChar(char16_t(c));
            at += length;
        } else {
            text += QChar(char16_t(kKeptByte + uchar(bytes[at])));
            ++at;
        }
    }
    return text;
}

QByteArray keptBytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype from = 0;                       // the start of the run of text not yet encoded
    for (qsizetype at = 0; at <= text.size(); ++at) {
        if (at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate()) {
            ++at;                             // a pair, whose low half is no byte
            continue;
        }
        if (at < text.size() && !isKeptByte(text[at]))
            continue;
        bytes += QStringView(text).sliced(from, at - from).toUtf8();
        if (at < text.size())
            bytes += char(text[at].unicode() - kKeptByte);
        from = at + 1;
    }
    return bytes;
}
