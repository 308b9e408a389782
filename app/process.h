// The process set-up: standard streams, the signals that end the program, the start environment.
#pragma once

#include <QProcessEnvironment>

namespace process {

// A descriptor 0, 1 or 2 closed at start is opened on /dev/null. First thing at start.
void openStandardStreams();

// The environment as the user started the program, taken before it sets anything for itself.
QProcessEnvironment takeStartEnvironment();

// SIGTERM, and SIGINT and SIGHUP unless ignored at start, end the program with status 0. Until
// closeRequests() has been handed to the run-time they end it at once; after that each is a
// close request on every form. Call before the application object is made.
void watchCloseSignals();
// The descriptor on which each such signal arrives as one byte; -1 where none could be made.
int closeRequests();

} // namespace process
