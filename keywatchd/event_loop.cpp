#include "event_loop.h"

#include "clock.h"
#include "input_devices.h"
#include "key_events.h"

#include "common/logger.h"
#include "platform/evdev.h"

#include <cerrno>
#include <cstring>

namespace {
constexpr int kGrabRecheckMs = 100;
} // namespace

void loop_run(int notifyFlags)
{
    for (;;) {
        int count;
        struct pollfd *entries = devices_poll_entries(&count);
        // A device another program has grabbed sends us nothing on the
        // console; a stand-in device (a FIFO) is left alone for the holder
        // and looked at again a little later.
        int timeout = -1;
        for (int i = 1; i < count; ++i) {
            bool held = evdev_grabbed_by_other(entries[i].fd);
            entries[i].events = held ? 0 : POLLIN;
            if (held)
                timeout = kGrabRecheckMs;
        }
        if (poll(entries, count, timeout) < 0) {
            if (errno != EINTR) {
                oprintf("poll failed: %s\n", strerror(errno));
                clock_sleep_ms(100);
            }
            continue;
        }
        // From the top down, so dropping a failed device leaves the entries
        // still to be looked at where they are.
        for (int i = count - 1; i >= 1; --i) {
            // Looked at again: the grab may have come while poll waited.
            if (entries[i].revents == 0 || entries[i].events == 0 || evdev_grabbed_by_other(entries[i].fd))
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
