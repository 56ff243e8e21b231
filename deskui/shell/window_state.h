#pragma once
// The window stack kept across a hand-off in /tmp/state.json: each window's
// title, type and saved state, bottom first.
#include "deskui/shell/window.h"

#include <cstddef>

#define WINDOW_STATE_FILE "/tmp/state.json"

// Called for each window as soon as it is restored and initialised.
using RestoredWindowHook = void (*)(OrvanisWindow *window);

// Builds the windows of a saved stack text through the window registry,
// bottom first: each entry with a numeric title and type gets its window,
// restoreState and init, then goes on the stack; an entry without a window
// is skipped. Returns how many windows were restored.
int restoreWindowsFromText(const char *text, size_t length, WindowStack &stack, RestoredWindowHook restored);
// The same from /tmp/state.json, which is deleted afterwards.
int restoreSavedWindows(WindowStack &stack, RestoredWindowHook restored);
// Writes the stack bottom first into /tmp/state.json.
void saveWindowStack(WindowStack &stack);
