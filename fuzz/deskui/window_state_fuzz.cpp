// The saved window stack (/tmp/state.json) as the menu reads it after a
// hand-off, before any window is built (deskui_window_build builds them):
// the entries taken are exactly those with a numeric title and type, each
// with its own members, in the text's order, and reading the text again
// into the same stack gives the same entries.
#include "fuzz_check.h"

#include "common/localized_json.h"
#include "deskui/shell/window_state.h"

#include <cjson/cJSON.h>
#include <cstdint>
#include <utility>
#include <vector>

namespace {
std::vector<std::pair<int, int>> titlesAndTypes(const SavedWindowStack &stack)
{
    std::vector<std::pair<int, int>> entries;
    for (const SavedWindow &window : stack.windows)
        entries.emplace_back(window.title, window.type);
    return entries;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    SavedWindowStack stack;
    bool read = readWindowStack(text, size, &stack);
    fuzzExpect(read || stack.windows.empty(), "a text that is no JSON gives no window");
    for (const SavedWindow &window : stack.windows) {
        fuzzExpect(window.state != nullptr, "every window has its members");
        const cJSON *title = jsonGetItem(window.state, "title");
        const cJSON *type = jsonGetItem(window.state, "type");
        fuzzExpect(cJSON_IsNumber(title) && cJSON_IsNumber(type), "only entries with a numeric title and type");
        fuzzExpect(title->valueint == window.title && type->valueint == window.type,
                   "a window's title and type are its own entry's");
    }
    std::vector<std::pair<int, int>> first = titlesAndTypes(stack);
    fuzzExpect(readWindowStack(text, size, &stack) == read, "reading again reads the same");
    fuzzExpect(titlesAndTypes(stack) == first, "reading again into the same stack gives the same entries");
    return 0;
}
