// The system's limits at start: open files, processes and address space, and what viewers inherit of them.
#pragma once

// Where a soft limit leaves the program too little room, it is raised up to the hard one; where
// even that is too little, the program ends at once with status 1 and one line on stderr that
// names the limit, instead of failing later somewhere inside the toolkit. `tasks` is what the
// run needs of the limit on processes, this thread included (the run-time says how many).
// Call before the application object is made.
void fitWithinLimits(int tasks);

// In a started viewer, before its program runs: the limits as the user started this program.
// Safe to call between fork and exec.
void restoreStartLimits();
