// The end of the program, seen from a process of its own: each scenario runs with the real event loop.
#pragma once

// Runs the scenario named by `--scenario NAME`, printing what its handlers did, one line each.
// Returns the program's exit status.
int runScenario(int &argc, char **argv);
