// The cost of one toast frame of orvani_osdd: drawing the live toasts into
// the toast canvas and the rotating copy into the portrait layer buffer, as
// the daemon does after each toast change. Run inside the sandbox (it uses
// the sandbox's /dev/fb0 file and the G2D stand-in, which rotates on the
// processor, so the figure here includes work the console's G2D engine does):
//   tools/sandbox/run -- build/bench/osdd_toast_bench [RESOURCE_DIR]
#include "osdd/osd_layers.h"
#include "osdd/osd_msg.h"

#include "bench/osdd_frame_floor.h"
#include "bench/system_log_stand_in.h"
#include "common/logger.h"

#include <SDL2/SDL_ttf.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
double frameMs(int toasts, int frames, bool longTexts = false)
{
    osd_msg_init("");
    for (int i = 0; i < toasts; ++i) {
        OsdToast t{};
        snprintf(t.id, sizeof t.id, "bench.%d", i);
        snprintf(t.message, sizeof t.message, "Volume %d", 10 + i);
        if (longTexts) {
            memset(t.message, 'x', sizeof t.message - 1);
            snprintf(t.font, sizeof t.font, "regular.ttf");
        }
        t.kind = TOAST_VOLUME;
        t.sizeClass = 1;
        t.x = 40 + (i % 2) * 600;
        t.y = 60 + (i / 2) * 120;
        t.width = 300;
        t.height = 80;
        t.remaining = 600000;
        t.fontSize = longTexts ? 160 : 32;
        osd_msg_add(&t, false);
    }
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        auto start = std::chrono::steady_clock::now();
        osd_msg_update();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    fprintf(stderr, "  %d toast%s%s: median %.2f ms, mean %.2f ms, worst %.2f ms over %d frames\n", toasts, toasts == 1 ? "" : "s",
           longTexts ? " of 1023 bytes at 160 points" : "", times[times.size() / 2], sum / times.size(), times.back(), frames);
    return times[times.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    std::string res = argc > 1 ? argv[1] : std::string(PROJECT_BINARY_DIR "/osd");
    if (chdir(res.c_str()) != 0) {
        fprintf(stderr, "no resource folder %s\n", res.c_str());
        return 1;
    }
    // The daemon logs every step to the system log, as on the console.
    startSystemLogStandIn();
    initLogger(1);
    // Its own frame-buffer messages are not part of the figure.
    if (!freopen("/dev/null", "w", stdout))
        return 1;
    og2d_init();
    if (orvani_osd_init_layers() != 0 || TTF_Init() != 0) {
        fprintf(stderr, "no frame buffer: run inside tools/sandbox/run\n");
        return 1;
    }
    fprintf(stderr, "orvani_osdd toast frame (draw the toasts, rotate the canvas into the layer buffer):\n");
    for (int toasts : {1, 4, 16})
        frameMs(toasts, 300);
    // Long texts in a large font: the frame costs their box, not their length.
    frameMs(4, 300, true);
    printFrameFloor(measureFrameFloor(300));
    return 0;
}
