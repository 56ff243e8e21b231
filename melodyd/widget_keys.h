#pragma once
// The quick menu's key words and the focus they move among the widget's
// items. The focus is shared between the command thread (which changes it)
// and the frame loop (which draws it), under sCmdLock.
#include <cstddef>
#include <mutex>

enum WidgetFocus {
    FOCUS_INACTIVE = -1,
    FOCUS_PROGRESS = 1,
    FOCUS_PLAY_MODE = 2,
    FOCUS_PREVIOUS = 3,
    FOCUS_PLAY_PAUSE = 4,
    FOCUS_NEXT = 5,
};

enum WidgetWord {
    WORD_NONE = -1,
    WORD_ENABLE,
    WORD_DISABLE,
    WORD_LEFT,
    WORD_RIGHT,
    WORD_UP,
    WORD_DOWN,
    WORD_KEY_A,
};

// What a word asks of playback once the focus has been updated.
enum WidgetAction {
    ACTION_NONE,
    ACTION_SEEK_BACK,
    ACTION_SEEK_FORWARD,
    ACTION_PLAY_PAUSE,
    ACTION_NEXT_PLAY_MODE,
    ACTION_PREVIOUS,
    ACTION_NEXT,
};

extern std::mutex sCmdLock;
extern int sFocusIdx;

// The word that one read from the FIFO holds: exactly one known word and its
// line feed, else WORD_NONE (two words in one read count as none).
WidgetWord widget_key_word(const char *text, size_t length);
// The word's text without its line feed, for the log.
const char *widget_key_word_name(WidgetWord word);

// Moves *focus for the word and returns what playback must do. *note gets
// the log line of a focus move ("play -> prev\n"), or null.
WidgetAction widget_key_apply(WidgetWord word, int *focus, const char **note);

// The same on the shared focus, under sCmdLock.
WidgetAction widget_key_handle(WidgetWord word);
int widget_focus();
