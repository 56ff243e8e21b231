#include "event_loop.h"

#include "clock.h"
#include "input_devices.h"
#include "key_events.h"

#include "common/logger.h"

#include <cerrno>
#include <cstring>

void loop_run(int notifyFlags)
{
    for (;;) {
        int count;
        struct pollfd *entries = devices_poll_entries(&count);
        if (poll(entries, count, -1) < 0) {
            if (errno != EINTR) {
                oprintf("poll failed: %s\n", strerror(errno));
                clock_sleep_ms(100);
            }
            continue;
        }
        // From the top down, so dropping a failed device leaves the entries
        // still to be looked at where they are.
        for (int i = count - 1; i >= 1; --i) {
            if (entries[i].revents == 0)
                continue;
            if (devices_read_events(i, handle_input_event) != 0)
                devices_drop(i);
        }
        entries = devices_poll_entries(&count);
        if (entries[0].revents & POLLIN)
            read_notify(entries[0].fd, notifyFlags);
        // A fast stream (the virtual gamepad) is taken in batches rather than
        // one wake-up per event.
        clock_sleep_ms(4);
    }
}
