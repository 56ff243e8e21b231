// One read from the widget's command FIFO: a word is only ever taken when
// the read is exactly that word and its line feed, and no word moves the
// focus outside the widget's items.
#include "fuzz_check.h"

#include "widget_keys.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    WidgetWord word = widget_key_word(text, size);
    if (word != WORD_NONE) {
        fuzzExpect(size >= 3 && text[size - 1] == '\n', "a word ends with its line feed");
        fuzzExpect(memchr(text, '\n', size - 1) == nullptr, "a read of two words is no word");
        fuzzExpect(strlen(widget_key_word_name(word)) + 1 == size, "the word is the whole read");
    }
    // The read's bytes taken as a sequence of words from every focus.
    for (int start : {FOCUS_INACTIVE, FOCUS_PROGRESS, FOCUS_PLAY_MODE, FOCUS_PREVIOUS, FOCUS_PLAY_PAUSE, FOCUS_NEXT}) {
        int focus = start;
        for (size_t i = 0; i < size; ++i) {
            const char *note;
            widget_key_apply(static_cast<WidgetWord>(data[i] % 8 - 1), &focus, &note);
            fuzzExpect(focus == FOCUS_INACTIVE || (focus >= FOCUS_PROGRESS && focus <= FOCUS_NEXT),
                       "the focus stays on an item");
        }
    }
    return 0;
}
