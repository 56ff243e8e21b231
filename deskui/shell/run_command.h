#pragma once
#include <string>
#include <vector>

// Runs a program with separate arguments (no shell) and waits for it.
// Returns its exit status, or -1 when it could not be started.
int runProgram(const std::vector<std::string> &argv);
