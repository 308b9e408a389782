// A program's output and lines of complaint: one writer of each, for every program of the tree.
#include "streams.h"

#include "outsidetext.h"

#include <QCoreApplication>
#include <QList>
#include <cerrno>
#include <cstdio>

Quoted::Quoted(const QByteArray &bytes) : m_shown(outsideText(bytes)) {}
Quoted::Quoted(const QString &text) : m_shown(outsideText(text)) {}

void complain(const QString &text, std::initializer_list<Quoted> quoted)
{
    const QList<Quoted> quotes(quoted);
    QString said;
    if (quotes.isEmpty()) {
        said = text;
    } else {
        for (qsizetype at = 0; at < text.size(); ++at) {
            const QChar marker = at + 1 < text.size() && text[at] == QLatin1Char('%') ? text[at + 1] : QChar();
            const int n = marker.digitValue();
            if (n >= 1 && n <= quotes.size()) {
                said += quotes[n - 1].shown();
                ++at;
            } else {
                said += text[at];
            }
        }
    }
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())                           // not set yet: the name it was started by
        name = QString::fromLocal8Bit(program_invocation_short_name);
    const QByteArray line = name.toLocal8Bit() + ": " + said.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

bool writeOutput(const QByteArray &bytes)
{
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) && outputWritten();
}

// A write that stdio kept in its buffer fails only when flushed, as the last lines on a full disk.
bool outputWritten()
{
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}
