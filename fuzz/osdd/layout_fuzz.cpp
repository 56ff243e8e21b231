// The quick menu's layout file /usr/orvani/osd/osdlayout.json (at most 3071
// bytes): at most 64 package names, each a whole name of the list, and none
// from a text that is said to be no layout.
#include "fuzz_check.h"

#include "osdd/osd_widget.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 3071)
        size = 3071;
    char text[3072];
    memcpy(text, data, size);
    text[size] = '\0';
    static char names[kMaxWidgets][64];
    const char *problem = nullptr;
    int count = osd_layout_parse_names(text, size, names, kMaxWidgets, &problem);
    fuzzExpect(count >= 0 && count <= kMaxWidgets, "at most 64 names");
    fuzzExpect(!problem || count == 0, "names only from a layout");
    for (int i = 0; i < count; ++i)
        fuzzExpect(memchr(names[i], '\0', sizeof names[i]) != nullptr, "every name ends within its field");
    return 0;
}
