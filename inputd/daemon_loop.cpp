#include "daemon_loop.h"

#include "daemon_state.h"
#include "gpio_lines.h"
#include "platform/disp.h"
#include "virtual_pad.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/input.h>
#include <time.h>
#include <unistd.h>

namespace {
struct TurboFlag {
    std::atomic<uint8_t> *mask;
    uint8_t bit;
    const char *file;
    const char *name;
};

// Left rows first; no program of the system writes these files.
const TurboFlag kTurboFlags[] = {
    {&s_turbo_bits_l, 0x01, "/tmp/orvani_inputd/turbo_l", "ORVANI KEY L"},
    {&s_turbo_bits_l, 0x02, "/tmp/orvani_inputd/turbo_l2", "ORVANI KEY L2"},
    {&s_turbo_bits_r, 0x10, "/tmp/orvani_inputd/turbo_a", "ORVANI KEY A"},
    {&s_turbo_bits_r, 0x20, "/tmp/orvani_inputd/turbo_b", "ORVANI KEY B"},
    {&s_turbo_bits_r, 0x04, "/tmp/orvani_inputd/turbo_x", "ORVANI KEY X"},
    {&s_turbo_bits_r, 0x08, "/tmp/orvani_inputd/turbo_y", "ORVANI KEY Y"},
    {&s_turbo_bits_r, 0x01, "/tmp/orvani_inputd/turbo_r", "ORVANI KEY R"},
    {&s_turbo_bits_r, 0x02, "/tmp/orvani_inputd/turbo_r2", "ORVANI KEY R2"},
};

const char kRotateFlag[] = "/var/orvani_inputd/rotate_270";
const char kGrabFlag[] = "/tmp/orvani_inputd/grab";

// Released when the overlay lets go, in this order: a button held when the
// grab began was pressed for the program below and must not stay down there.
const int kReleasedAfterGrab[] = {BTN_TL, BTN_MODE, BTN_TR, BTN_SELECT, BTN_START,
                                  BTN_EAST, BTN_SOUTH, BTN_WEST, BTN_NORTH};

constexpr int kSuspendCheckPasses = 3;

int s_dip_value = -1;
bool sGrabbed = false;
int sPassCount = 0;
// Opened at the first check and kept: the device is asked every fourth
// second for as long as the daemon runs.
int sDispFd = -1;

bool exists(const char *path)
{
    return access(path, F_OK) == 0;
}

void followSwitch()
{
    int value = gpio_read_switch();
    if (value < 0)
        return;
    if (value != s_dip_value)
        orvani_vsw(0, SW_TABLET_MODE, value);
    s_dip_value = value;
}

void followTurboFlags()
{
    for (const TurboFlag &flag : kTurboFlags) {
        uint8_t mask = flag.mask->load();
        if (exists(flag.file)) {
            if (!(mask & flag.bit)) {
                printf("enable turbo: %s\n", flag.name);
                flag.mask->store(static_cast<uint8_t>(mask | flag.bit));
            }
        } else if (mask & flag.bit) {
            printf("disable turbo:%s\n", flag.name);
            flag.mask->store(static_cast<uint8_t>(mask & ~flag.bit));
        }
    }
}

void followGrab()
{
    bool grabbed = exists(kGrabFlag);
    if (grabbed && !sGrabbed) {
        printf("orvani inputd handle grab\n");
        sGrabbed = true;
    } else if (!grabbed && sGrabbed) {
        printf("orvani inputd handle grab release\n");
        for (int code : kReleasedAfterGrab)
            orvani_vkey(0, code, 0);
        sGrabbed = false;
    }
}

// keywatchd leaves the suspend flag while the panel is off; a flag still
// there with the backlight on is stale and would keep the sticks dead.
void repairSuspendFlag()
{
    if (++sPassCount <= kSuspendCheckPasses)
        return;
    sPassCount = 0;
    if (!exists(INPUTD_SUSPEND_FLAG))
        return;
    if (sDispFd < 0)
        sDispFd = open("/dev/disp", O_RDWR | O_CLOEXEC);
    if (sDispFd < 0) {
        perror("open /dev/disp");
        return;
    }
    uint64_t args[4] = {0, 0, 0, 0};
    if (disp_request(sDispFd, DISP_LCD_GET_BRIGHTNESS, args) > 0) {
        printf("orvani inputd work around suspend for backlight\n");
        unlink(INPUTD_SUSPEND_FLAG);
    }
}
} // namespace

void inputd_run_loop()
{
    for (;;) {
        struct timespec second = {1, 0};
        while (nanosleep(&second, &second) != 0 && errno == EINTR) {
        }
        followSwitch();
        followTurboFlags();
        s_rotate_270.store(exists(kRotateFlag) ? 1 : 0);
        followGrab();
        repairSuspendFlag();
    }
}
