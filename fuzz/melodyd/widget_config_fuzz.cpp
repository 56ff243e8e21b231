// The music widget's config.json as melodyd reads it: whatever the text, a
// canvas is only ever made of 32-bit pixels within the overlay's bound, and
// the frame loop always pauses between frames.
#include "fuzz_check.h"

#include "widget_config.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    WidgetConfig config;
    bool taken = widget_config_parse(reinterpret_cast<const char *>(data), size, &config);
    fuzzExpect(taken || config.cmdPath.empty(), "defaults name no command FIFO");
    size_t bytes = widget_canvas_bytes(config);
    if (bytes != 0) {
        fuzzExpect(config.bpp == 32, "a canvas has 32-bit pixels");
        fuzzExpect(bytes >= 4 && bytes <= kWidgetCanvasMaxBytes, "a canvas stays within the overlay's bound");
        fuzzExpect(static_cast<int64_t>(bytes) == config.width * config.height * 4, "the canvas holds every pixel");
    }
    int period = widget_frame_period_ms(config);
    fuzzExpect(period >= 1000 / kWidgetMaxFps && period <= 1000, "frames are paced");
    return 0;
}
