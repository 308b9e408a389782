// A command's lines on its standard streams: output checked to have reached it, and its lines of complaint.
#pragma once

#include <QByteArray>
#include <QString>
#include <initializer_list>

// What a line of complaint quotes from outside (a path, an argument, a variable, a bus's
// address): shown through outsideText(), so that it stays one line and acts on nothing.
class Quoted
{
public:
    Quoted(const QByteArray &bytes);
    Quoted(const QString &text);
    Quoted(const char *bytes) : Quoted(QByteArray(bytes)) {}
    const QString &shown() const { return m_shown; }

private:
    QString m_shown;
};

// "NAME: TEXT" and a newline on stderr, in one write, NAME being the application's name
// (QCoreApplication::setApplicationName(), which each program sets first thing). TEXT is the
// program's own words; each %1 to %9 in it stands for that one of `quoted`, escaped. With
// nothing quoted, TEXT is taken whole, as one made of words that are escaped already.
void complain(const QString &text, std::initializer_list<Quoted> quoted = {});

// Writes `bytes` to standard output and flushes it: false where they did not all reach it, as
// on a full disk or a closed pipe (errno says why).
bool writeOutput(const QByteArray &bytes);
// The same check for what was written to standard output already.
bool outputWritten();
