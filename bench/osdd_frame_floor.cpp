#include "bench/osdd_frame_floor.h"
#include "osdd/osd_layers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
template <typename Work> double medianMs(int frames, Work work)
{
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
} // namespace

FrameFloor measureFrameFloor(int frames)
{
    // The toast canvas copied into the quick menu's and into the toast
    // layer buffer: frame-buffer memory, as the daemon's frames touch, with
    // pixels in it (a never-written page would read as the zero page).
    OsdCanvas canvas = osd_region(kRegionMsgCanvas);
    OsdCanvas other = osd_region(kRegionMenuCanvas);
    OsdCanvas layer = osd_region(kRegionMsgLayer);
    size_t bytes = size_t(kCanvasPitch) * kCanvasHeight;
    memset(canvas.pixels, 0x5a, bytes);
    FrameFloor floor{};
    floor.copyMs = medianMs(frames, [&] { memcpy(other.pixels, canvas.pixels, bytes); });
    floor.rotateMs = medianMs(frames, [&] {
        og2d_rotate_90_argb8888(canvas.physical, layer.physical, kCanvasWidth, kCanvasHeight);
    });
    return floor;
}

void printFrameFloor(const FrameFloor &floor)
{
    fprintf(stderr, "  floor in this run: copy of one 1280x720 frame %.2f ms, its rotation into a layer buffer %.2f ms\n",
            floor.copyMs, floor.rotateMs);
}
