// The program's lifetime inside the run-time: its event loop, its end, and a start after an end.
#pragma once

namespace lifetime {

// A form is being loaded; when none was loaded, the program is running again.
void formLoaded(bool firstLoaded);
// Ends the program: every event loop, nested ones included, returns at once.
void end();
// True once the program has ended, and until a form loads again.
bool ended();
// Runs the event loop until the program ends; its exit status.
int runEventLoop();

} // namespace lifetime
