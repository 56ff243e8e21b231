// The cost of one quick-menu frame of orvani_osdd with the music widget
// shown: the redraw of the quick-menu canvas (background, widgets, the music
// widget's canvas) and its rotating copy into the layer buffer, as on every
// pass while the menu is visible. Run inside the sandbox:
//   tools/sandbox/run -- $PWD/build/bench/osdd_quick_menu_bench
// (the G2D stand-in rotates on the processor, so the figure here includes
// the work that the console's G2D engine does).
#include "osdd/osd_daemon.h"
#include "osdd/osd_layout.h"
#include "osdd/osd_render.h"

#include "bench/osdd_frame_floor.h"
#include "bench/system_log_stand_in.h"
#include "common/logger.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
const char kBuild[] = PROJECT_BINARY_DIR;

bool sh(const std::string &command)
{
    // Fixed commands of the bench's own set-up, no outside text in them.
    return system(command.c_str()) == 0;
}

void writeFile(const char *path, const std::string &text)
{
    FILE *fp = fopen(path, "w");
    if (fp) {
        fputs(text.c_str(), fp);
        fclose(fp);
    }
}
} // namespace

int main()
{
    if (!getenv("ORVANI_SANDBOX")) {
        fprintf(stderr, "run inside tools/sandbox/run\n");
        return 1;
    }
    // The music widget's package as melodyd installs it, with the canvas and
    // FIFO melodyd would have made before the overlay starts; a slider and a
    // toggle beside it.
    std::string osd = std::string(kBuild) + "/osd";
    if (!sh("mkdir -p /usr/orvani/osd/widgets/slider /usr/orvani/osd/widgets/toggle /tmp/orvani_music && cp -r " +
            osd + "/widgets/app_music /usr/orvani/osd/widgets/")) {
        fprintf(stderr, "no music widget package in %s/widgets\n", osd.c_str());
        return 1;
    }
    writeFile("/usr/orvani/osd/widgets/slider/config.json",
              R"({"type":"slider","package":"slider","gridwidth":4,"gridheight":1,"status":"/tmp/slider"})");
    writeFile("/usr/orvani/osd/widgets/toggle/config.json",
              R"({"type":"toggle","package":"toggle","gridwidth":2,"gridheight":1})");
    writeFile("/tmp/slider", "7/10");
    writeFile("/usr/orvani/osd/osdlayout.json",
              R"({"widgetlist":[{"package":"slider"},{"package":"toggle"},{"package":"app_music"}]})");
    std::vector<char> canvas(540 * 260 * 4, '\x7f');
    FILE *fp = fopen("/tmp/orvani_music/vfb_osd", "wb");
    if (!fp || fwrite(canvas.data(), 1, canvas.size(), fp) != canvas.size())
        return 1;
    fclose(fp);
    mkfifo("/tmp/orvani_music/widget_cmd", 0644);
    int reader = open("/tmp/orvani_music/widget_cmd", O_RDONLY | O_NONBLOCK);
    if (chdir(osd.c_str()) != 0)
        return 1;
    startSystemLogStandIn();
    initLogger(1);
    if (!freopen("/dev/null", "w", stdout))
        return 1;
    osd_daemon_start();
    bool mapped = g_osd_show_count == 3 && g_osd_widgets_show[2]->canvas != nullptr;
    fprintf(stderr, "orvani_osdd quick-menu frame (redraw, rotate into the layer buffer), slider, toggle and the "
                    "music widget%s:\n", mapped ? "" : " (its canvas NOT mapped)");
    // Opaque, as melodyd draws it, and half-transparent all over, the most
    // an app widget's canvas costs to premultiply.
    for (uint32_t pixel : {0xff7f7f7fu, 0x7f7f7f7fu}) {
        // Through the file, as melodyd writes it; the overlay maps it read-only.
        std::vector<uint32_t> words(540 * 260, pixel);
        int fd = open("/tmp/orvani_music/vfb_osd", O_WRONLY);
        if (fd < 0 || pwrite(fd, words.data(), words.size() * 4, 0) != ssize_t(words.size() * 4))
            return 1;
        close(fd);
        std::vector<double> times;
        for (int i = 0; i < 300; ++i) {
            auto start = std::chrono::steady_clock::now();
            osd_render();
            osd_ui_flip();
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        double sum = 0;
        for (double t : times)
            sum += t;
        fprintf(stderr, "  widget canvas %s: median %.2f ms, mean %.2f ms, worst %.2f ms over %zu frames\n",
                pixel >> 24 == 0xff ? "opaque" : "half-transparent", times[times.size() / 2], sum / times.size(),
                times.back(), times.size());
    }
    printFrameFloor(measureFrameFloor(300));
    close(reader);
    return mapped ? 0 : 1;
}
