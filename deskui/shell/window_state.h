#pragma once
// The window stack kept across a hand-off in /tmp/state.json: each window's
// title, type and saved state, bottom first.
#include "deskui/shell/window.h"

#include <cjson/cJSON.h>
#include <cstddef>
#include <vector>

#define WINDOW_STATE_FILE "/tmp/state.json"

// Called for each window as soon as it is restored and initialised.
using RestoredWindowHook = void (*)(OrvanisWindow *window);

// One entry of a saved stack as read from its text: the window's title and
// type, and the members its window type restores itself from (owned by the
// SavedWindowStack it came from).
struct SavedWindow {
    int title = -1;
    int type = 0;
    cJSON *state = nullptr;
};

// A saved stack text read, nothing built: every entry with a numeric title
// and type, bottom first, in the text's order.
class SavedWindowStack {
public:
    SavedWindowStack() = default;
    ~SavedWindowStack();
    SavedWindowStack(const SavedWindowStack &) = delete;
    SavedWindowStack &operator=(const SavedWindowStack &) = delete;

    std::vector<SavedWindow> windows;

private:
    friend bool readWindowStack(const char *text, size_t length, SavedWindowStack *stack);
    cJSON *mRoot = nullptr;
};

// Reads the text into stack (emptied first); false when it is no JSON.
bool readWindowStack(const char *text, size_t length, SavedWindowStack *stack);

// Builds the windows of a saved stack text through the window registry,
// bottom first: each entry with a numeric title and type gets its window,
// restoreState and init, then goes on the stack; an entry without a window
// is skipped. Returns how many windows were restored.
int restoreWindowsFromText(const char *text, size_t length, WindowStack &stack, RestoredWindowHook restored);
// The same from /tmp/state.json, which is deleted afterwards.
int restoreSavedWindows(WindowStack &stack, RestoredWindowHook restored);
// Writes the stack bottom first into /tmp/state.json.
void saveWindowStack(WindowStack &stack);
