#include "half_reader.h"

#include "common/stick_frame.h"
#include "common/uart_setup.h"
#include "daemon_state.h"
#include "platform/serial.h"
#include "stick_mapping.h"
#include "suspend_watch.h"
#include "virtual_pad.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <time.h>
#include <unistd.h>

namespace {
constexpr int64_t kReceiveTimeoutNs = 10 * 1000000000LL;
constexpr size_t kLongestRead = 99;
// Passes are this far apart on average, so each half is read about 60 times
// a second at most, whatever it sends; one may come this much early after a
// late one.
constexpr int64_t kPassSpacingNs = 16 * 1000000;
constexpr int64_t kEarlyReadNs = 8 * 1000000;
// A port that cannot be opened (or is lost) is tried again, less often the
// longer it stays away.
constexpr int kFirstReopenDelayMs = 1000;
constexpr int kLongestReopenDelayMs = 10000;

struct HalfReader {
    const char *port;
    StickHalfSide side;
    const StickCalibration *calibration;
    std::atomic<uint8_t> *turboMask;
};

void pauseMs(long ms)
{
    struct timespec delay = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
}

int64_t monotonicNs()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

enum PortWait { kPortTimedOut, kPortReady, kFlagsOnly };

// The port and the suspend flags' watch in one epoll set, made once per
// opened port: a wait then costs no registration with the port's queues, as
// a poll of it does each time.
int waitSetFor(int fd, const SuspendWatch *watch)
{
    int set = epoll_create1(EPOLL_CLOEXEC);
    if (set < 0)
        return -1;
    struct epoll_event port = {};
    port.events = EPOLLIN;
    port.data.fd = fd;
    struct epoll_event flags = {};
    flags.events = EPOLLIN;
    flags.data.fd = watch->fd;
    if (epoll_ctl(set, EPOLL_CTL_ADD, fd, &port) != 0 ||
        (watch->fd >= 0 && epoll_ctl(set, EPOLL_CTL_ADD, watch->fd, &flags) != 0)) {
        close(set);
        return -1;
    }
    return set;
}

// Waits up to the time given for the port, and meanwhile for the suspend
// flags; a change of the flags seen with a frame is taken before the frame,
// so a flag set before the frame came counts for it. Without a wait set the
// port and the watch are polled.
PortWait waitForPort(int set, int fd, SuspendWatch *watch, int64_t timeoutNs, uint32_t *portEvents)
{
    int timeoutMs = static_cast<int>((timeoutNs + 999999) / 1000000);
    struct epoll_event ready[2];
    int count;
    if (set >= 0) {
        count = epoll_wait(set, ready, 2, timeoutMs);
    } else {
        struct pollfd fds[2] = {{fd, POLLIN, 0}, {watch->fd, POLLIN, 0}};
        count = poll(fds, 2, timeoutMs);
        int listed = 0;
        for (const struct pollfd &one : fds) {
            if (one.revents != 0) {
                ready[listed].events = static_cast<uint32_t>(one.revents);
                ready[listed].data.fd = one.fd;
                ++listed;
            }
        }
        count = count > 0 ? listed : count;
    }
    if (count < 0)
        return kFlagsOnly;  // a signal: nothing came, nothing to say
    if (count == 0)
        return kPortTimedOut;
    *portEvents = 0;
    for (int i = 0; i < count; ++i) {
        if (ready[i].data.fd == fd)
            *portEvents = ready[i].events;
        else
            suspend_watch_update(watch);
    }
    return *portEvents != 0 ? kPortReady : kFlagsOnly;
}

// Pauses until the time given, following the flags meanwhile.
void pauseUntil(int64_t dueNs, SuspendWatch *watch)
{
    for (int64_t left; (left = dueNs - monotonicNs()) > 0;) {
        struct pollfd flags = {watch->fd, POLLIN, 0};
        struct timespec pause = {static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        if (ppoll(&flags, 1, &pause, nullptr) > 0)
            suspend_watch_update(watch);
    }
}

// Reads frames until the port goes away (a pseudo-terminal whose writer
// closed); a UART never does.
void readFrames(int fd, StickHalfState *state, SuspendWatch *watch, const HalfReader &reader)
{
    // The pause between passes is taken after the wait for data, not before
    // it, and only when a read would come too soon: a half that sends at its
    // usual 60 frames a second then costs one wake-up per frame (data
    // arriving), and its frame is read as it arrives.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    uint8_t buffer[kLongestRead + 1];
    int set = waitSetFor(fd, watch);
    int64_t nextReadNs = 0;
    // A change of the flags does not start the wait for data again.
    int64_t waitEndNs = 0;
    bool waiting = false;
    for (;;) {
        int64_t now = monotonicNs();
        if (!waiting) {
            waitEndNs = now + kReceiveTimeoutNs;
            waiting = true;
        }
        uint32_t portEvents = 0;
        PortWait waited = waitForPort(set, fd, watch, waitEndNs > now ? waitEndNs - now : 0, &portEvents);
        if (waited == kFlagsOnly)
            continue;
        waiting = false;
        ssize_t length = 0;
        if (waited == kPortReady) {
            pauseUntil(nextReadNs, watch);
            now = monotonicNs();
            // One read per spacing on average: a frame that comes early after
            // a late one (a busy half, a busy line) is read as it comes.
            nextReadNs = (nextReadNs > now - kEarlyReadNs ? nextReadNs : now - kEarlyReadNs) + kPassSpacingNs;
            length = serial_read(fd, buffer, kLongestRead);
            // Hung up with nothing left to read: the port is gone.
            if (length <= 0 && (portEvents & (EPOLLHUP | EPOLLERR | POLLNVAL))) {
                length = -1;
                errno = EIO;
            }
        }
        // Another reader of the port (the menu's calibration window) took
        // the bytes the wait saw: a blocking read would go on waiting for
        // the next ones, and so does this one, without a word.
        if (length < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (length < 0) {
            printf("%s: port lost\n", reader.port);
            if (set >= 0)
                close(set);
            return;
        }
        if (length == 0) {
            printf("cannot receive data\n");
            continue;
        }
        buffer[length] = 0;
        StickFrame frame;
        if (stick_frame_from_read(buffer, static_cast<size_t>(length), &frame) &&
            suspend_watch_frames_wanted(watch)) {
            PadEventBatch events;
            events.count = 0;
            stickmap_process(state, frame, reader.turboMask->load(),
                             reader.side == kRightHalf && s_rotate_270.load() != 0, pad_batch_add, &events);
            pad_batch_send(&events);
        }
    }
}

void runReader(const HalfReader &reader)
{
    StickHalfState state;
    stickmap_init(&state, reader.side, *reader.calibration);
    SuspendWatch watch;
    suspend_watch_open(&watch, INPUTD_FLAG_FOLDER, INPUTD_SUSPEND_NAME, INPUTD_STAY_ALIVE_NAME);
    int reopenDelayMs = kFirstReopenDelayMs;
    for (;;) {
        int fd = orvani_uart_open(reader.port);
        if (fd < 0) {
            pauseMs(reopenDelayMs);
            reopenDelayMs = reopenDelayMs * 2 > kLongestReopenDelayMs ? kLongestReopenDelayMs : reopenDelayMs * 2;
            continue;
        }
        reopenDelayMs = kFirstReopenDelayMs;
        orvani_uart_set(fd, 19200, 0, 8, 1, 'N');
        // The last frame is kept across a lost port, so a button released
        // meanwhile is released with the first frame after it.
        readFrames(fd, &state, &watch, reader);
        serial_close(fd);
        pauseMs(kFirstReopenDelayMs);
    }
}
} // namespace

void orvani_poll_thread_left()
{
    runReader(HalfReader{"/dev/ttyS4", kLeftHalf, &s_cal_l, &s_turbo_bits_l});
}

void orvani_poll_thread_right()
{
    runReader(HalfReader{"/dev/ttyS3", kRightHalf, &s_cal_r, &s_turbo_bits_r});
}
