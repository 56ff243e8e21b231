#pragma once
// Starting the outside programs: each gets its arguments as they are (no
// shell), standard input from /dev/null, its output into a file, and a
// process group of its own so that it can be ended with whatever it starts.
#include <string>
#include <sys/types.h>
#include <vector>

// Starts argv[0] with the arguments. The pid, or -1 when it cannot start.
pid_t child_start(const std::vector<std::string> &argv, const char *outputPath);
// Waits until the child has ended but leaves it unreaped, so its pid cannot
// be reused while someone may still signal it.
void child_wait_ended(pid_t pid);
// Collects the ended child.
void child_reap(pid_t pid);
// Ends the child and everything it started.
void child_end(pid_t pid);
