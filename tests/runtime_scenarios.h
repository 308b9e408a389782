// The end of the program, seen from a process of its own: each scenario runs with the real event loop.
#pragma once

#include "support.h"

#include <span>

// The scenarios, by name: each prints what its handlers did, one line each, and returns the
// program's exit status.
std::span<const Scenario> runtimeScenarios();
