#pragma once
// The widget's configuration from its package's config.json: the command
// FIFO, the canvas file and the canvas geometry and frame rate.
#include <cstddef>
#include <cstdint>
#include <string>

struct WidgetConfig {
    std::string cmdPath;    // empty: no command FIFO
    std::string canvasPath;
    int64_t width = 540;
    int64_t height = 260;
    int64_t bpp = 32;
    int64_t fps = 12;
};

// The overlay maps at most this much of an app widget's canvas.
constexpr size_t kWidgetCanvasMaxBytes = 1048576;
constexpr int kWidgetMaxFps = 60;

// Parses config text (not NUL-terminated). The six members are taken only
// when all are present with their types; otherwise config keeps the
// defaults (540 x 260, 32 bits, 12 frames a second, the default canvas, no
// FIFO). True when the text's members were taken.
bool widget_config_parse(const char *text, size_t length, WidgetConfig *config);

// Reads the package's config.json; the defaults when it is missing or bad.
void widget_config_load(WidgetConfig *config);

// Canvas bytes in 64 bits, or 0 when there can be no canvas: a depth other
// than 32 bits (the drawing and the overlay's wrapping assume ARGB), or a
// size outside 4 .. kWidgetCanvasMaxBytes.
size_t widget_canvas_bytes(const WidgetConfig &config);

// Milliseconds per frame. A rate below 1 would leave the frame loop without
// a pause, so it counts as the default; one above the panel's is capped.
int widget_frame_period_ms(const WidgetConfig &config);
