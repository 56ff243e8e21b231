// orvani_osdd, the overlay daemon: toasts and the quick menu on two display
// layers above the program in front.
#include "osd_daemon.h"

#include "common/logger.h"

#include <cstdio>
#include <unistd.h>

int main()
{
    initLogger(1);
    // Its own messages go to standard output, which the start script may
    // send to a file: one line at a time, so none is lost at a crash.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    osd_daemon_start();
    for (;;) {
        bool visible = osd_daemon_pass();
        usleep(visible ? 33332 : 200000);
    }
}
