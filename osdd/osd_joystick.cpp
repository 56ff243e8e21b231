/*
 * Reads the gamepads on a thread of its own and leaves the resulting command in s_osd_event for
 * the main loop. The thread polls a wake pipe, an inotify watch on /dev/input and, while reading
 * is on, the devices themselves. s_joystick_mutex covers the device list and the switch of
 * s_reading, so a drain and a read never overlap. osd_joystick_set_reading changes the mode and
 * wakes the thread, which then builds its poll set anew.
 */
#include "osd_joystick.h"

#include "common/logger.h"
#include "platform/evdev.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

// Holds a single command, not a queue: 0 means none, and a newer command replaces one not yet
// taken.
std::atomic<int> s_osd_event{0};

namespace {
constexpr int kMaxJoysticks = 16;
constexpr int kFirstButtonCode = BTN_SOUTH; // button 0

int s_joysticks[kMaxJoysticks];
int s_joystick_count = 0;
std::mutex s_joystick_mutex;
std::atomic<bool> s_reading{false};
// Asks the thread to forget the hat position, which lives in its local variables and cannot be
// cleared from outside.
std::atomic<bool> s_hat_reset{false};
// Read end, then write end; both stay -1 until the thread is started, and wake does nothing until
// then.
int s_wake[2] = {-1, -1};

// Ends the thread's endless poll. The write may fail on a full pipe, which does no harm: the bytes
// already in it wake the thread just as well.
void wake()
{
    if (s_wake[1] >= 0) {
        char byte = 1;
        ssize_t n = write(s_wake[1], &byte, 1);
        (void)n;
    }
}

// Read and write, so a FIFO standing in for a device always has a writer and
// never reports a hang-up.
int openDevice(const char *path)
{
    int fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return fd;
}

// The caller holds s_joystick_mutex. The loops end because the devices are opened non-blocking:
// read fails once a queue is empty.
void drainAll()
{
    struct input_event events[64];
    for (int i = 0; i < s_joystick_count; ++i)
        while (read(s_joysticks[i], events, sizeof events) > 0) {
        }
    s_osd_event.store(0);
}

// Reads the device until it is empty. If one batch yields several commands the last one stays;
// events that give 0, such as the hat returning to its centre, do not erase it.
void readEvents(int fd, int *hatX, int *hatY)
{
    struct input_event events[64];
    for (;;) {
        ssize_t n = read(fd, events, sizeof events);
        if (n <= 0)
            return;
        for (size_t i = 0; i < size_t(n) / sizeof events[0]; ++i) {
            const input_event &e = events[i];
            if (e.type == EV_KEY && e.code < BTN_MISC)
                oprintf("event.type %x, sym %x\n", e.type, e.code);
            else if (e.type == EV_KEY)
                oprintf("event.type %x, button %d, state %d\n", e.type, e.code - kFirstButtonCode, e.value);
            else if (e.type == EV_ABS && (e.code == ABS_HAT0X || e.code == ABS_HAT0Y))
                oprintf("event.type %x, hat %d, value %d\n", e.type, 0, e.value);
            // Called even when reading is off, so the hat state follows the events that were read;
            // only the store depends on s_reading.
            int command = osd_joystick_command(e.type, e.code, e.value, hatX, hatY);
            if (command && s_reading.load())
                s_osd_event.store(command);
        }
    }
}

void do_osd_input_thread()
{
    pthread_setname_np(pthread_self(), "osdinput");
    int notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notify >= 0)
        inotify_add_watch(notify, "/dev/input", IN_CREATE | IN_DELETE);
    int hatX = 0, hatY = 0;
    for (;;) {
        struct pollfd entries[2 + kMaxJoysticks];
        int count = 0;
        entries[count++] = {s_wake[0], POLLIN, 0};
        // A failed inotify_init1 leaves -1 here, which poll ignores: the thread still works but
        // does not notice pads coming or going.
        entries[count++] = {notify, POLLIN, 0};
        int devices = 0;
        {
            std::lock_guard<std::mutex> lock(s_joystick_mutex);
            if (s_hat_reset.exchange(false))
                hatX = hatY = 0;
            // Devices are polled only while reading. Otherwise their unread events would make poll
            // return at once, over and over.
            if (s_reading.load())
                for (int i = 0; i < s_joystick_count; ++i)
                    entries[count + devices++] = {s_joysticks[i], POLLIN, 0};
        }
        if (poll(entries, nfds_t(count + devices), -1) < 0) {
            // An interrupted poll is repeated at once; other errors wait 100 ms so that a lasting
            // one does not spin the processor.
            if (errno != EINTR)
                usleep(100000);
            continue;
        }
        if (entries[0].revents & POLLIN) {
            char bytes[64];
            while (read(s_wake[0], bytes, sizeof bytes) > 0) {
            }
        }
        if (notify >= 0 && (entries[1].revents & POLLIN)) {
            alignas(struct inotify_event) char buffer[4096];
            while (read(notify, buffer, sizeof buffer) > 0) {
            }
            // A gamepad came or went: open them all again, as the joystick
            // layer does for an added or removed device.
            std::lock_guard<std::mutex> lock(s_joystick_mutex);
            oprintf("joystick add %d\n", s_joystick_count);
            closeJoyStick();
            initJoyStick();
            // While the menu holds the grab, a pad that came meanwhile is
            // held too, or its keys would reach the program in front.
            if (s_reading.load())
                for (int i = 0; i < s_joystick_count; ++i)
                    printf("grab ret=%d\n", evdev_grab(s_joysticks[i], true));
            // The descriptors in entries were just closed, so the poll set must be rebuilt before
            // a device is read.
            continue;
        }
        // Reading may have been switched off since poll returned. The drain then left the queues
        // empty, and anything newer is read without becoming a command.
        std::lock_guard<std::mutex> lock(s_joystick_mutex);
        for (int i = 0; i < devices; ++i)
            if (entries[count + i].revents & POLLIN)
                readEvents(entries[count + i].fd, &hatX, &hatY);
    }
}
} // namespace

// Buttons count on release only, so a press and its repeats give 0. The hat counts when it moves:
// an ABS_HAT0X value of -1 with hatY at 0 gives 7. From a diagonal, letting go of one axis gives
// the direction still held: hatX -1 and hatY 1 give 0, then hatX 0 gives 6.
int osd_joystick_command(int type, int code, int value, int *hatX, int *hatY)
{
    if (type == EV_KEY && value == 0) {
        switch (code - kFirstButtonCode) {
        case 0: return 2;
        case 1: return 1;
        case 2: return 4;
        case 3: return 3;
        default: return 0;
        }
    }
    if (type != EV_ABS || (code != ABS_HAT0X && code != ABS_HAT0Y))
        return 0;
    int v = value < 0 ? -1 : value > 0 ? 1 : 0;
    if (code == ABS_HAT0X)
        *hatX = v;
    else
        *hatY = v;
    // Only the four plain directions move; the centre and diagonals do not.
    if (*hatX != 0 && *hatY != 0)
        return 0;
    if (*hatY < 0)
        return 5;
    if (*hatY > 0)
        return 6;
    if (*hatX < 0)
        return 7;
    if (*hatX > 0)
        return 8;
    return 0;
}

// Forgets the old list without closing it, so closeJoyStick has to come first when devices are
// open. Once the thread runs, the caller must hold s_joystick_mutex, as the thread does when a
// device comes or goes.
void initJoyStick()
{
    s_joystick_count = 0;
    DIR *dir = opendir("/dev/input");
    char paths[kMaxJoysticks][280];
    int found = 0;
    while (dir && found < kMaxJoysticks) {
        struct dirent *entry = readdir(dir);
        if (!entry)
            break;
        if (strncmp(entry->d_name, "event", 5) != 0)
            continue;
        snprintf(paths[found], sizeof paths[found], "/dev/input/%s", entry->d_name);
        int fd = openDevice(paths[found]);
        if (fd < 0)
            continue;
        if (!evdev_is_gamepad(fd)) {
            close(fd);
            continue;
        }
        // Only a gamepad uses up a slot, so paths and s_joysticks keep matching indexes and a
        // rejected node's path is overwritten.
        s_joysticks[found++] = fd;
    }
    if (dir)
        closedir(dir);
    oprintf("num of joysticks %d\n", found);
    for (int i = 0; i < found; ++i) {
        char name[300] = "";
        if (evdev_get_name(s_joysticks[i], name, sizeof name) != 0)
            snprintf(name, sizeof name, "%.255s", paths[i]);
        oprintf("opened joystick name[%d]: %s, number of axes: %d, number of buttons: %d, number of balls: %d\n", i,
                name, 0, 0, 0);
    }
    s_joystick_count = found;
}

void closeJoyStick()
{
    for (int i = 0; i < s_joystick_count; ++i)
        close(s_joysticks[i]);
    s_joystick_count = 0;
}

// Without the pipe no thread is started, and then no command ever arrives from a gamepad.
void osd_joystick_start_thread()
{
    if (pipe2(s_wake, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    std::thread(do_osd_input_thread).detach();
}

// Draining happens on both switches, so a command still pending when reading stops is dropped as
// well.
void osd_joystick_set_reading(bool on)
{
    {
        // Drained here, before the caller goes on: whatever reaches the
        // devices after this call is read, whatever came before never is.
        std::lock_guard<std::mutex> lock(s_joystick_mutex);
        drainAll();
        s_reading.store(on);
        s_osd_event.store(0);
    }
    // The drain may have swallowed the hat's return to the centre; a stale direction would turn
    // the next press on the other axis into a diagonal. The wake comes last, so the thread finds
    // both flags already set.
    s_hat_reset.store(true);
    wake();
}
