// orvani_osdd, the overlay daemon: toasts and the quick menu on two display
// layers above the program in front.
#include "osd_daemon.h"

#include "common/logger.h"

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {
// Atomic, not only sig_atomic_t: the stop signal may be handled on the
// thread that clears the menu's flag file, not on the loop's.
std::atomic<int> s_stop{0};

void onStop(int) { s_stop = 1; }
} // namespace

int main()
{
    initLogger(1);
    // Its own messages go to standard output, which the start script may
    // send to a file: one line at a time, so none is lost at a crash.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    struct sigaction stop = {};
    stop.sa_handler = onStop;
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    osd_daemon_start();
    while (!s_stop) {
        bool visible = osd_daemon_pass();
        if (!s_stop)
            osd_daemon_wait(visible ? 33332 : 200000);
    }
    osd_daemon_stop();
    return 0;
}
