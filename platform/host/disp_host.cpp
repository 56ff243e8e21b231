// Host form of the display driver requests. /dev/disp is a plain file in the
// sandbox, so nothing can answer an ioctl: each request is appended as one
// line to <state>/disp.log, and the getters answer the last value set.
#include "platform/disp.h"
#include "platform/host_state.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {
// Held for a whole request, so threads of this process cannot mix one request's log line and state
// file with another's.
std::mutex gDispMutex;

// Called with gDispMutex held. A log that cannot be opened loses the line, but the request goes
// on.
void logRequest(const char *text)
{
    FILE *fp = fopen(PLATFORM_HOST_STATE_DIR "/disp.log", "ae");
    if (!fp)
        return;
    fputs(text, fp);
    fclose(fp);
}

std::string layerFile(uint32_t channel, uint32_t layer)
{
    // The underscore between the numbers keeps the pairs apart: channel 1 layer 11 gives 1_11,
    // channel 11 layer 1 gives 11_1.
    return std::string(PLATFORM_HOST_STATE_DIR "/disp_layer_") + std::to_string(channel) + "_" +
           std::to_string(layer);
}

int readNumber(const char *path, int fallback)
{
    FILE *fp = fopen(path, "re");
    if (!fp)
        return fallback;
    int v = fallback;
    // A file without a number at its start counts like a missing one.
    if (fscanf(fp, "%d", &v) != 1)
        v = fallback;
    fclose(fp);
    return v;
}

void writeNumber(const char *path, int value)
{
    FILE *fp = fopen(path, "we");
    if (!fp)
        return;
    fprintf(fp, "%d\n", value);
    fclose(fp);
}
} // namespace

int disp_request(int fd, unsigned long request, uint64_t args[4])
{
    // The descriptor is checked only for its sign; no call is made on it.
    if (fd < 0 || !args) {
        errno = EBADF;
        return -1;
    }
    std::lock_guard<std::mutex> lock(gDispMutex);
    char line[256];
    const char brightnessFile[] = PLATFORM_HOST_STATE_DIR "/disp_brightness";
    switch (request) {
    case DISP_LCD_SET_BRIGHTNESS:
        snprintf(line, sizeof line, "lcd_set_brightness %" PRIu64 "\n", args[1]);
        logRequest(line);
        writeNumber(brightnessFile, static_cast<int>(args[1]));
        return 0;
    case DISP_LCD_GET_BRIGHTNESS:
        logRequest("lcd_get_brightness\n");
        // The level travels back as the return value and is 0 before any level has been set.
        return readNumber(brightnessFile, 0);
    case DISP_LAYER_GET_CONFIG:
    case DISP_LAYER_SET_CONFIG: {
        // The second word carries the address of the caller's record, and the third must be 1
        // because a single record is handled per request.
        auto *cfg = reinterpret_cast<DispLayerConfig *>(static_cast<uintptr_t>(args[1]));
        if (!cfg || args[2] != 1) {
            errno = EINVAL;
            return -1;
        }
        // Both directions find the file by these two fields, so the caller must fill them in for a
        // get as well.
        std::string path = layerFile(cfg->channel, cfg->layer_id);
        if (request == DISP_LAYER_GET_CONFIG) {
            snprintf(line, sizeof line, "layer_get channel=%u layer=%u\n", cfg->channel, cfg->layer_id);
            logRequest(line);
            FILE *fp = fopen(path.c_str(), "rbe");
            if (fp) {
                // Read into a copy first, so a short file leaves the caller's record unchanged.
                // With no file it is unchanged too, and the get still returns 0.
                DispLayerConfig stored;
                if (fread(&stored, sizeof stored, 1, fp) == 1)
                    *cfg = stored;
                fclose(fp);
            }
            return 0;
        }
        snprintf(line, sizeof line,
                 "layer_set channel=%u layer=%u enable=%d alpha_mode=%u alpha_value=%u zorder=%u win=%d,%d,%u,%u"
                 " addr=0x%" PRIx64 "\n",
                 cfg->channel, cfg->layer_id, cfg->enable, cfg->info.alpha_mode, cfg->info.alpha_value,
                 cfg->info.zorder, cfg->info.screen_win.x, cfg->info.screen_win.y, cfg->info.screen_win.width,
                 cfg->info.screen_win.height, cfg->info.fb.addr[0]);
        logRequest(line);
        FILE *fp = fopen(path.c_str(), "wbe");
        if (fp) {
            // Stored as raw bytes, so the file can be read back only with the same layout of
            // DispLayerConfig.
            fwrite(cfg, sizeof *cfg, 1, fp);
            fclose(fp);
        }
        return 0;
    }
    default:
        snprintf(line, sizeof line, "request 0x%lx %" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", request,
                 args[0], args[1], args[2], args[3]);
        logRequest(line);
        // An unknown request is still logged with its four words, then fails with the error an
        // ioctl gives for a request the device does not know.
        errno = ENOTTY;
        return -1;
    }
}
