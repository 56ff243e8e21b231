// The toast file /tmp/orvani_osd/osd_toast_msg as the overlay reads it: at
// most 4095 bytes of any program's JSON. A toast that is taken has a message,
// a duration and a box above 7 pixels, and every text fits its slot.
#include "fuzz_check.h"

#include "osdd/osd_toast.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4095)
        size = 4095;
    char text[4096];
    memcpy(text, data, size);
    text[size] = '\0';
    OsdToast toast;
    if (!osd_msg_parse_toast(text, size, &toast))
        return 0;
    fuzzExpect(toast.message[0] != '\0', "a toast that is taken has a message");
    fuzzExpect(toast.remaining > 0, "a toast that is taken has a duration");
    fuzzExpect(toast.width > 7 && toast.height > 7, "a toast that is taken has a box above 7 pixels");
    fuzzExpect(strlen(toast.message) < sizeof toast.message, "the message fits its slot");
    fuzzExpect(strlen(toast.id) < sizeof toast.id && strlen(toast.bg) < sizeof toast.bg &&
                   strlen(toast.icon) < sizeof toast.icon && strlen(toast.font) < sizeof toast.font,
               "every text fits its slot");
    fuzzExpect(toast.kind >= 0 && toast.kind < TOAST_KIND_COUNT, "the kind is one of the table");
    fuzzExpect(toast.sizeClass >= 0 && toast.sizeClass <= 4, "the size class is 0 to 4");
    fuzzExpect(toast.fontSize >= 6 && toast.fontSize <= kToastMaxFontSize, "the font size is bounded");
    fuzzExpect(toast.x >= -65536 && toast.x <= 65536 && toast.y >= -65536 && toast.y <= 65536 &&
                   toast.width <= 65536 && toast.height <= 65536,
               "the box is bounded");
    return 0;
}
