// The process set-up: standard streams, the signals that end the program, what viewers inherit.
#pragma once

#include "environment.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace process {

// A descriptor 0, 1 or 2 closed at start is opened on /dev/null. First thing at start.
void openStandardStreams();

// The environment (NAME=value, byte for byte) and the ignored signals as the user started the
// program, taken before it sets anything for itself.
QList<QByteArray> takeStartState();

// A write to a closed pipe never ends the program. Call after takeStartState().
void ignoreBrokenPipes();

// The value of NAME in `environment`; nullopt where it is not set. Read as the run-time reads
// PATH for a viewer: where NAME is given twice, the first wins.
inline std::optional<QByteArray> variable(const QList<QByteArray> &environment, const QByteArray &name)
{
    return variableIn(environment, name);
}

// The environment with NAME=value in place of any NAME it had; without NAME at all.
QList<QByteArray> withVariable(QList<QByteArray> environment, const QByteArray &name, const QByteArray &value);
QList<QByteArray> withoutVariable(QList<QByteArray> environment, const QByteArray &name);

// What a started program gets: the start environment without the start-up notice (X11's
// DESKTOP_STARTUP_ID, Wayland's XDG_ACTIVATION_TOKEN) meant for this program's own window.
QList<QByteArray> viewerEnvironment(QList<QByteArray> environment);

// SIGTERM, and SIGINT and SIGHUP unless ignored at start, end the program with status 0;
// they are unblocked where the program inherited them blocked. Until serveCloseRequests() they
// end it at once (the start may hang on a stalled display); after that each arrives on
// closeRequests() as one byte, for the run-time to close every form, and the program ends a
// second later all the same should the close not get that far. Call before the application
// object is made.
void watchCloseSignals();
int closeRequests();                      // -1 where no pipe could be made
void serveCloseRequests();

// In a started viewer, before its program runs: no signal blocked, and every signal at its
// default action, but for those the user ignored when starting this program; the limits as the
// user started this program (restoreStartLimits()). Safe to call between fork and exec.
void resetSignalsForChild();

} // namespace process
