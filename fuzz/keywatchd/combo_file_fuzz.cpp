// The quick-menu combination file /tmp/orvani_osd/hotkeyshow as keywatchd
// reads it every second. A name it takes is one to four keys of its table
// joined by "+", and writing those keys' names back gives the same codes;
// anything else gives no combination at all, never a shorter one.
#include "fuzz_check.h"

#include "key_combo.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char text[128];
    hotkey_combo_text(reinterpret_cast<const char *>(data), size, text, sizeof text);
    fuzzExpect(strlen(text) < sizeof text, "the name fits its buffer");
    int codes[4];
    bool taken = hotkey_combo_parse(text, codes);
    if (!taken) {
        for (int code : codes)
            fuzzExpect(code == 0, "a name that is refused makes no combination");
        return 0;
    }
    int keys = 0;
    while (keys < 4 && codes[keys] != 0)
        ++keys;
    fuzzExpect(keys >= 1, "a name that is taken has a key");
    for (int i = keys; i < 4; ++i)
        fuzzExpect(codes[i] == 0, "the codes after the last key stay 0");
    // Writing the keys' names back gives the text the file held.
    static const char *const kNames[] = {"MENU", "SELECT", "START", "A", "B", "X", "Y", "L2", "R2", "L", "R"};
    std::string written;
    for (int i = 0; i < keys; ++i) {
        const char *name = nullptr;
        for (const char *candidate : kNames)
            if (key_code_by_name(candidate) == codes[i])
                name = candidate;
        fuzzExpect(name != nullptr, "every code is a key of the table");
        written += (i ? "+" : "") + std::string(name);
    }
    fuzzExpect(written == text, "the keys taken are the keys named");
    int again[4];
    fuzzExpect(hotkey_combo_parse(text, again) && memcmp(codes, again, sizeof again) == 0,
               "the name parses the same every time");
    return 0;
}
