// A widget package's config.json as the overlay reads it (at most 3071
// bytes). A widget that is taken has a known type and a package name, and
// every text fits its field whole.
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
    OsdWidget widget;
    if (!osd_widget_parse_config(text, size, &widget))
        return 0;
    fuzzExpect(widget.type >= WIDGET_TOGGLE && widget.type <= WIDGET_APP, "the type is one of the four");
    fuzzExpect(widget.package[0] != '\0', "a widget that is taken has a package name");
    fuzzExpect(strlen(widget.package) < sizeof widget.package && strlen(widget.launch) < sizeof widget.launch &&
                   strlen(widget.canvasv) < sizeof widget.canvasv && strlen(widget.cmd) < sizeof widget.cmd,
               "every text fits its field");
    fuzzExpect(widget.start == -1 && widget.cmdFd == -1 && !widget.placed, "a new widget is not placed");
    return 0;
}
