#pragma once
// The hand-off file: the one command line the start script runs once the
// menu has left. The menu never starts a game or an app itself.
#include <string>

#define HANDOFF_FILE "/tmp/cmd_to_run.sh"

// Lines are formed in a buffer of 2048 bytes on the console; a longer line
// is refused instead of being cut into a different command.
constexpr size_t kHandoffLineMax = 2047;

// Replaces the hand-off file with the line, without a newline at its end.
// The start script sees either the old file whole or the new one whole.
// 0 when the line was written; -1 when it is too long or the file could not
// be written, and then no hand-off file is left behind, so nothing stale is
// run in its place.
int handlecmd_plain(const std::string &line);
