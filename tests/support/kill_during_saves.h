#pragma once
// Crash safety of a file's saves: a child process saves the file over and
// over and is killed with SIGKILL at a random moment, many times; after each
// kill the file must hold the content of the last save that finished or of
// the one in progress, whole, and any other file beside it must be a
// temporary file that no reader takes for the file.
#include <functional>
#include <string>

namespace sandbox {

struct KillDuringSaves {
    std::string path;                           // the file the saves replace
    std::function<void(long)> prepare;          // run once in each child before its saves
    std::function<void(long)> save;             // save number n (n >= 1)
    // What save n leaves in the file; for 0 what it holds before the first
    // ("" for no file).
    std::function<std::string(long)> contentOf;
    // Removes leftover temporary files as the program does at its start;
    // null when the program has no such step (leftovers are then removed by
    // the harness, after being checked).
    std::function<void()> startUpCleanup;
    int kills = 1000;  // at least; more while the kills all landed on one side of the renames
};

struct KillFigures {
    int kills = 0;
    long saves = 0;       // saves finished, across all children
    int oldContent = 0;   // kills after which the file held the last finished save
    int newContent = 0;   // kills that came after a rename but before the child could report it
    int leftovers = 0;    // kills that left a temporary file
    std::string failure;  // empty when every kill left a sound file
};

KillFigures killDuringSaves(const KillDuringSaves &run);

// Runs the kills, prints the figures under what, and fails the test unless
// every kill left a sound file and the kills landed both before and after
// renames (the moments were varied).
void expectSoundAfterKills(const char *what, const KillDuringSaves &run);

// True for a temporary file of a save of path ("<path>.tmp-XXXXXX").
bool isTemporaryOf(const std::string &path, const std::string &candidate);

} // namespace sandbox
