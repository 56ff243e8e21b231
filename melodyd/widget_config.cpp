/*
 * Reads the widget's canvas settings from JSON and derives the buffer size and frame period from
 * them. Parsing checks types and clamps numbers to 32 bits but does not judge whether they make
 * sense. widget_canvas_bytes refuses an unusable canvas and widget_frame_period_ms corrects the
 * rate, so take sizes and timing from these two and not from the raw fields.
 */
#include "widget_config.h"

#include "widget_paths.h"

#include "common/file_helpers.h"
#include "common/logger.h"

#include <cjson/cJSON.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int kDefaultFps = 12;

// Numbers far beyond any canvas are clamped before the 64-bit product, so
// that it cannot overflow.
int64_t boundedNumber(const cJSON *item)
{
    double value = item->valuedouble;
    // Infinity goes to the limit on its side; NaN is not greater than 0 and so becomes INT32_MIN.
    if (!std::isfinite(value))
        return value > 0 ? INT32_MAX : INT32_MIN;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int64_t>(value);
}
} // namespace

bool widget_config_parse(const char *text, size_t length, WidgetConfig *config)
{
    *config = WidgetConfig();
    config->canvasPath = WIDGET_DEFAULT_CANVAS;
    // Reading stops at length, so text needs no closing zero. The empty text passed by
    // widget_config_load does not parse, which leaves the defaults.
    cJSON *root = cJSON_ParseWithLength(text, length);
    if (!cJSON_IsObject(root)) {
        cJSON_Delete(root);
        return false;
    }
    const cJSON *cmd = cJSON_GetObjectItem(root, "cmd");
    const cJSON *canvas = cJSON_GetObjectItem(root, "canvasv");
    const cJSON *width = cJSON_GetObjectItem(root, "canvaswidth");
    const cJSON *height = cJSON_GetObjectItem(root, "canvasheight");
    const cJSON *bpp = cJSON_GetObjectItem(root, "canvasbpp");
    const cJSON *fps = cJSON_GetObjectItem(root, "canvasfps");
    bool complete = cJSON_IsString(cmd) && cJSON_IsString(canvas) && cJSON_IsNumber(width) &&
                    cJSON_IsNumber(height) && cJSON_IsNumber(bpp) && cJSON_IsNumber(fps);
    // All six values are taken or none, so one missing or mistyped key keeps the defaults
    // throughout.
    if (complete) {
        config->cmdPath = cmd->valuestring;
        config->canvasPath = canvas->valuestring;
        config->width = boundedNumber(width);
        config->height = boundedNumber(height);
        config->bpp = boundedNumber(bpp);
        config->fps = boundedNumber(fps);
    }
    cJSON_Delete(root);
    return complete;
}

void widget_config_load(WidgetConfig *config)
{
    char *text = nullptr;
    FILE *fp = fopen(WIDGET_CONFIG_FILE, "re");
    if (fp && loadContent(WIDGET_CONFIG_FILE, fp, &text) == 0)
        widget_config_parse(text, strlen(text), config);
    else
        widget_config_parse("", 0, config);
    if (fp)
        fclose(fp);
    // text is still null when the file did not open, which free accepts.
    free(text);
}

// 0 means the canvas cannot be used.
size_t widget_canvas_bytes(const WidgetConfig &config)
{
    constexpr int64_t kMaxSide = kWidgetCanvasMaxBytes / 4;
    // Each side bounded first, so that the product stays far inside 64 bits.
    if (config.bpp != 32 || config.width < 1 || config.height < 1 || config.width > kMaxSide ||
        config.height > kMaxSide)
        return 0;
    // A canvas of 320 by 240 needs 320 * 240 * 4 = 307200 bytes.
    int64_t bytes = config.width * config.height * (config.bpp / 8);
    if (bytes < 4 || bytes > static_cast<int64_t>(kWidgetCanvasMaxBytes))
        return 0;
    return static_cast<size_t>(bytes);
}

int widget_frame_period_ms(const WidgetConfig &config)
{
    int64_t fps = config.fps;
    if (fps < 1)
        fps = kDefaultFps;
    if (fps > kWidgetMaxFps)
        fps = kWidgetMaxFps;
    // fps is at least 1 after the first check, so 0 in the settings cannot cause a division by
    // zero. The result is rounded down: 12 frames a second give 83 ms.
    return static_cast<int>(1000 / fps);
}
