#include "half_reader.h"

#include "common/stick_frame.h"
#include "common/uart_setup.h"
#include "daemon_state.h"
#include "platform/serial.h"
#include "stick_mapping.h"
#include "virtual_pad.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace {
constexpr int kReceiveTimeoutMs = 10000;
constexpr size_t kLongestRead = 99;
// Passes are at least this far apart, so each half is read about 60 times a
// second at most, whatever it sends.
constexpr long kPassSpacingNs = 16 * 1000 * 1000;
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

bool framesWanted()
{
    return access(INPUTD_SUSPEND_FLAG, F_OK) != 0 || access(INPUTD_STAY_ALIVE_FLAG, F_OK) == 0;
}

struct timespec later(struct timespec at, long ns)
{
    at.tv_nsec += ns;
    at.tv_sec += at.tv_nsec / 1000000000L;
    at.tv_nsec %= 1000000000L;
    return at;
}

bool before(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Waits up to the receive time-out for the port; returns poll's events for
// it, 0 when the time ran out.
short waitForPort(int fd)
{
    struct pollfd ready = {fd, POLLIN, 0};
    return poll(&ready, 1, kReceiveTimeoutMs) > 0 ? ready.revents : 0;
}

// Reads frames until the port goes away (a pseudo-terminal whose writer
// closed); a UART never does.
void readFrames(int fd, StickHalfState *state, const HalfReader &reader)
{
    // The pause between passes is taken after the wait for data, not before
    // it: a half that sends at its usual 60 frames a second then costs one
    // wake-up per frame (data arriving) instead of two (the pause ending
    // just before the frame, then the frame), and its frame is read as it
    // arrives instead of up to a pause later.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    uint8_t buffer[kLongestRead + 1];
    struct timespec lastRead = {0, 0};
    for (;;) {
        short portEvents = waitForPort(fd);
        ssize_t length = 0;
        if (portEvents != 0) {
            struct timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            struct timespec due = later(lastRead, kPassSpacingNs);
            if (before(now, due)) {
                while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
                }
                now = due;
            }
            lastRead = now;
            length = serial_read(fd, buffer, kLongestRead);
            // Hung up with nothing left to read: the port is gone.
            if (length <= 0 && (portEvents & (POLLHUP | POLLERR | POLLNVAL))) {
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
            return;
        }
        if (length == 0) {
            printf("cannot receive data\n");
            continue;
        }
        buffer[length] = 0;
        StickFrame frame;
        if (stick_frame_from_read(buffer, static_cast<size_t>(length), &frame) && framesWanted()) {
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
        readFrames(fd, &state, reader);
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
