/*
 * Turns the bytes of one FIFO read into a word, and the word into a focus move or an action for
 * playback. widget_key_apply holds the rules and works on whatever focus it is given;
 * widget_key_handle runs it on the shared focus under the lock, and the frame loop reads that
 * focus through widget_focus. From the inactive focus only the enable word leads out, as the other
 * words match no rule there.
 */
#include "widget_keys.h"

#include "common/logger.h"

#include <cstring>

std::mutex sCmdLock;
int sFocusIdx = FOCUS_INACTIVE;

namespace {
struct KnownWord {
    const char *text;
    WidgetWord word;
};
// The line feed is part of each text, so a word cut short before it is not recognised.
constexpr KnownWord kWords[] = {
    {"enable\n", WORD_ENABLE}, {"disable\n", WORD_DISABLE}, {"left\n", WORD_LEFT}, {"right\n", WORD_RIGHT},
    {"up\n", WORD_UP},         {"down\n", WORD_DOWN},       {"key_a\n", WORD_KEY_A},
};

// The three buttons as a ring: left and right step through it.
struct ButtonStep {
    int from;
    int to;
    const char *note;
};
constexpr ButtonStep kLeftSteps[] = {
    {FOCUS_PLAY_PAUSE, FOCUS_PREVIOUS, "play -> prev\n"},
    {FOCUS_NEXT, FOCUS_PLAY_PAUSE, "next -> play\n"},
    {FOCUS_PREVIOUS, FOCUS_NEXT, "prev -> next\n"},
};
constexpr ButtonStep kRightSteps[] = {
    {FOCUS_PLAY_PAUSE, FOCUS_NEXT, "play -> next\n"},
    {FOCUS_NEXT, FOCUS_PREVIOUS, "next -> prev\n"},
    {FOCUS_PREVIOUS, FOCUS_PLAY_PAUSE, "prev -> play\n"},
};

// A focus outside the ring, such as the play mode, matches no step and stays put with no note.
template <size_t N>
void stepButtons(const ButtonStep (&steps)[N], int *focus, const char **note)
{
    for (const ButtonStep &step : steps) {
        if (*focus == step.from) {
            *focus = step.to;
            *note = step.note;
            // Stopping at the first match matters: the targets occur as later starts, so going on
            // would take play to prev and then at once to next.
            return;
        }
    }
}
} // namespace

WidgetWord widget_key_word(const char *text, size_t length)
{
    for (const KnownWord &known : kWords)
        if (length == strlen(known.text) && memcmp(text, known.text, length) == 0)
            return known.word;
    return WORD_NONE;
}

const char *widget_key_word_name(WidgetWord word)
{
    // Indexed by the enum value, so the order must follow WidgetWord from WORD_ENABLE, which is 0.
    static const char *const names[] = {"enable", "disable", "left", "right", "up", "down", "key_a"};
    return word == WORD_NONE ? "" : names[word];
}

WidgetAction widget_key_apply(WidgetWord word, int *focus, const char **note)
{
    *note = nullptr;
    switch (word) {
    case WORD_ENABLE:
        *focus = FOCUS_PLAY_PAUSE;
        return ACTION_NONE;
    case WORD_DISABLE:
        *focus = FOCUS_INACTIVE;
        return ACTION_NONE;
    case WORD_LEFT:
        if (*focus == FOCUS_PROGRESS)
            return ACTION_SEEK_BACK;
        stepButtons(kLeftSteps, focus, note);
        return ACTION_NONE;
    case WORD_RIGHT:
        if (*focus == FOCUS_PROGRESS)
            return ACTION_SEEK_FORWARD;
        stepButtons(kRightSteps, focus, note);
        return ACTION_NONE;
    case WORD_DOWN:
        // Down toggles between the bar and the row below it. The range test relies on play mode,
        // previous, play and next having the consecutive values 2 to 5.
        if (*focus == FOCUS_PROGRESS) {
            *focus = FOCUS_PLAY_MODE;
            *note = "progress -> play mode\n";
        } else if (*focus >= FOCUS_PLAY_MODE && *focus <= FOCUS_NEXT) {
            *focus = FOCUS_PROGRESS;
            *note = "btns -> progress\n";
        }
        return ACTION_NONE;
    case WORD_KEY_A:
        switch (*focus) {
        case FOCUS_PLAY_PAUSE:
            return ACTION_PLAY_PAUSE;
        case FOCUS_PLAY_MODE:
            return ACTION_NEXT_PLAY_MODE;
        case FOCUS_PREVIOUS:
            return ACTION_PREVIOUS;
        case FOCUS_NEXT:
            return ACTION_NEXT;
        default:
            return ACTION_NONE;
        }
    case WORD_UP:
    case WORD_NONE:
        break;
    }
    return ACTION_NONE;
}

WidgetAction widget_key_handle(WidgetWord word)
{
    const char *note;
    WidgetAction action;
    {
        std::lock_guard<std::mutex> hold(sCmdLock);
        action = widget_key_apply(word, &sFocusIdx, &note);
    }
    // The note points to a string literal, so it can be logged after the lock is released without
    // holding up the frame loop.
    if (note)
        oprintf("%s", note);
    return action;
}

int widget_focus()
{
    std::lock_guard<std::mutex> hold(sCmdLock);
    return sFocusIdx;
}
