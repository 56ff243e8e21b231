// The overlay's frame floor alone, for the benchmarks written in Python
// (bench/osdd_quick_menu_latency.py, bench/osdd_idle_cpu.py), which run it
// in the same sandbox beside the daemon they measure:
//   tools/sandbox/run -- build/bench/osdd_frame_floor
#include "bench/osdd_frame_floor.h"
#include "bench/system_log_stand_in.h"
#include "common/logger.h"
#include "osdd/osd_layers.h"

#include <cstdio>

int main()
{
    startSystemLogStandIn();
    initLogger(1);
    if (!freopen("/dev/null", "w", stdout))
        return 1;
    og2d_init();
    if (orvani_osd_init_layers() != 0) {
        fprintf(stderr, "no frame buffer: run inside tools/sandbox/run\n");
        return 1;
    }
    printFrameFloor(measureFrameFloor(300));
    return 0;
}
