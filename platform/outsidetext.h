// Outside text shown as text: a path, an argument or a variable quoted so that it stays one line and acts on nothing.
#pragma once

#include <QByteArray>
#include <QString>

// `bytes` (a host path, an argument, a variable's value) as text to show. Plain UTF-8 text is
// shown as it is. What would act on a terminal, a log or a text box is shown as an escape:
//   \a \b \t \n \v \f \r \e    those C0 controls; the other C0 controls and DEL as \x01, \x7f
//   \u0085 \u009b              the C1 controls (the character, written in UTF-8)
//   \u202e \u2066 \u200f       the bidirectional controls and marks (U+202A-U+202E,
//                              U+2066-U+2069, U+200E, U+200F, U+061C), and the line and
//                              paragraph separators U+2028 and U+2029
//   \xe9                       a byte that is no part of UTF-8, as in the name "caf\xe9"
//   \\                         a backslash
// Every escape reads back to exactly one character or byte, so the bytes can be told exactly.
QString outsideText(const QByteArray &bytes);
// Text that is already decoded; a lone surrogate is shown as \ud800, but for one that
// textKeepingBytes() made of a byte that is no UTF-8: that is shown as the byte, \xe9.
QString outsideText(const QString &text);

// Bytes as text that keeps every byte, for what is read as text but must be told or handed on
// by its bytes (an argument, say): UTF-8 is decoded, and each byte that is no part of UTF-8
// becomes the lone surrogate U+DC00 + byte, which no UTF-8 decodes to. keptBytes() gives the
// bytes back exactly; outsideText() shows the text as it shows the bytes.
QString textKeepingBytes(const QByteArray &bytes);
QByteArray keptBytes(const QString &text);
