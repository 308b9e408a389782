// The session bus at start: one that takes connections but never answers is left out.
#pragma once

#include <QByteArray>
#include <QList>

// Where the session bus the program would use (DBUS_SESSION_BUS_ADDRESS in `environment`, else
// $XDG_RUNTIME_DIR/bus) does not answer within a second, the program goes on without it, and
// without the screen-reader bridge that needs it, and says so in one line on stderr. A bus that
// answers, refuses or is not there is left to the toolkit. Call before the application object
// is made.
void leaveSilentSessionBus(const QList<QByteArray> &environment);
