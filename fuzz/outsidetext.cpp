// Fuzz target: outside text shown as text. Whatever the bytes, what is shown is one line with no
// control and nothing that reorders it, and it reads back to exactly those bytes, so two
// different inputs are never shown the same.
#include "oracle.h"
#include "outsidetext.h"

#include <optional>

namespace {
void appendUtf8(QByteArray &bytes, char32_t c)
{
    char32_t one[] = { c };
    bytes += QString::fromUcs4(one, 1).toUtf8();
}

int hexDigit(QChar c)
{
    const int value = QStringLiteral("0123456789abcdef").indexOf(c);
    return value;
}

// The bytes that `shown` was made of, read by the escapes outsideText() documents; nullopt
// where it holds what no escape makes.
std::optional<QByteArray> readBack(const QString &shown)
{
    QByteArray bytes;
    for (qsizetype at = 0; at < shown.size(); ++at) {
        const QChar c = shown[at];
        if (c.isHighSurrogate() && at + 1 < shown.size()) {
            appendUtf8(bytes, QChar::surrogateToUcs4(c, shown[at + 1]));
            ++at;
            continue;
        }
        if (c != u'\\') {
            appendUtf8(bytes, c.unicode());
            continue;
        }
        if (++at >= shown.size())
            return std::nullopt;
        const char named = char(shown[at].unicode());
        const QByteArray simple("\\abtnvfre");
        const QByteArray byteOf("\\\a\b\t\n\v\f\r\x1b");
        if (const qsizetype i = simple.indexOf(named); i >= 0 && shown[at].unicode() < 0x80) {
            bytes += byteOf[i];
            continue;
        }
        const int digits = named == 'x' ? 2 : named == 'u' ? 4 : 0;
        if (!digits || at + digits >= shown.size())
            return std::nullopt;
        uint value = 0;
        for (int d = 1; d <= digits; ++d) {
            const int v = hexDigit(shown[at + d]);
            if (v < 0)
                return std::nullopt;
            value = value * 16 + uint(v);
        }
        at += digits;
        if (named == 'x')
            bytes += char(value);
        else
            appendUtf8(bytes, value);
    }
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input input(data, size);
    const QByteArray first = input.run(uint32_t(size));
    const QByteArray second = input.rest();

    const QString shown = outsideText(first);
    const QString wrong = notOneLine(shown);
    FUZZ_CHECK(wrong.isEmpty(), wrong + QStringLiteral(" in ") + shown);
    const std::optional<QByteArray> back = readBack(shown);
    FUZZ_CHECK(back && *back == first, shown);
    FUZZ_CHECK(first == second || outsideText(second) != shown, shown);

    // Read as text that keeps its bytes, as the command line reads its arguments.
    const QString kept = textKeepingBytes(first);
    FUZZ_CHECK(keptBytes(kept) == first, shown);
    FUZZ_CHECK(outsideText(kept) == shown, outsideText(kept) + QStringLiteral(" for ") + shown);

    // Any UTF-16, lone surrogates included, is one line too.
    QString units;
    for (qsizetype at = 0; at + 1 < second.size(); at += 2)
        units += QChar(char16_t(uchar(second[at]) | uchar(second[at + 1]) << 8));
    const QString shownUnits = outsideText(units);
    const QString wrongUnits = notOneLine(shownUnits);
    FUZZ_CHECK(wrongUnits.isEmpty(), wrongUnits + QStringLiteral(" in ") + shownUnits);
    return 0;
}
