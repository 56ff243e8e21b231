#pragma once
#include "deskui/shell/window.h"

#include <string>
#include <vector>

#define WINDOW_STATE_FILE "/tmp/state.json"
#define LIST_POSITIONS_FILE "/mnt/romwinidx.json"

// The window of a saved type, built empty; null for a type whose window
// class is not part of this build.
OrvanisWindow *buildWindowOfType(int title, int type);

// Rebuilds the stack from /tmp/state.json (deleting it), or builds the
// navigation page on a fresh start, then restores the list positions.
void restoreWindowStack(WindowStack &stack);
// Writes the stack bottom first into /tmp/state.json.
void saveWindowStack(WindowStack &stack);

// Writes every remembered list position (gRomIdxs) to /mnt/romwinidx.json.
int writeListPositions();
// Hands the valid records of the file to the position store: an absolute
// ROM folder without "." or ".." components, and a cursor and page that are
// not negative with the page in order. Returns how many were restored.
int readListPositions();

// True for a relative path that stays below its folder: not empty, not
// absolute, no "." or ".." component. Windows check saved sub-folder paths
// with it before use.
bool isSafeRelativePath(const std::string &path);
// True for an absolute path without "." or ".." components.
bool isCleanAbsolutePath(const std::string &path);
