#include "virtual_pad.h"

#include "platform/uinput.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/time.h>

namespace {
int s_fd[kMostPads] = {-1, -1, -1, -1};
std::mutex sPadWriteMutex;

const int kKeys[] = {BTN_SOUTH, BTN_EAST,   BTN_NORTH, BTN_WEST,   BTN_TL,    BTN_TR,
                     BTN_SELECT, BTN_START, BTN_MODE,  BTN_THUMBL, BTN_THUMBR};

struct AxisRange {
    int code;
    int minimum;
    int maximum;
};
const AxisRange kAxes[] = {
    {ABS_HAT0X, -1, 1},         {ABS_HAT0Y, -1, 1},         {ABS_X, -32767, 32767}, {ABS_Y, -32767, 32767},
    {ABS_RX, -32767, 32767},    {ABS_RY, -32767, 32767},    {ABS_Z, 0, 255},        {ABS_RZ, 0, 255},
};

void writeEvent(int pad, int type, int code, int value)
{
    if (pad < 0 || pad >= kMostPads)
        return;
    std::lock_guard<std::mutex> lock(sPadWriteMutex);
    int fd = s_fd[pad];
    if (fd < 0)
        return;
    struct input_event event;
    memset(&event, 0, sizeof event);
    gettimeofday(&event.time, nullptr);
    event.type = static_cast<__u16>(type);
    event.code = static_cast<__u16>(code);
    event.value = value;
    if (uinput_write_event(fd, &event) < 0)
        return;
    memset(&event, 0, sizeof event);
    gettimeofday(&event.time, nullptr);
    event.type = EV_SYN;
    event.code = SYN_REPORT;
    uinput_write_event(fd, &event);
}
} // namespace

int orvani_setup_xpad(int pad)
{
    if (pad < 0 || pad >= kMostPads)
        return -1;
    int fd = uinput_open();
    if (fd < 0) {
        perror("open /dev/uinput");
        return 1;
    }
    if (uinput_enable(fd, UI_SET_EVBIT, EV_KEY) != 0)
        perror("UI_SET_EVBIT");
    for (int key : kKeys)
        if (uinput_enable(fd, UI_SET_KEYBIT, key) != 0)
            perror("UI_SET_KEYBIT");
    if (uinput_enable(fd, UI_SET_EVBIT, EV_ABS) != 0)
        perror("UI_SET_EVBIT");
    for (const AxisRange &axis : kAxes)
        if (uinput_enable(fd, UI_SET_ABSBIT, axis.code) != 0)
            perror("UI_SET_ABSBIT");
    if (uinput_enable(fd, UI_SET_EVBIT, EV_SW) != 0 || uinput_enable(fd, UI_SET_SWBIT, SW_TABLET_MODE) != 0)
        perror("UI_SET_SWBIT");

    struct uinput_setup setup;
    memset(&setup, 0, sizeof setup);
    snprintf(setup.name, sizeof setup.name, "ORVANI Player%d", pad + 1);
    setup.id.bustype = BUS_USB;
    setup.id.vendor = 0x045E;
    setup.id.product = 0x028E;
    setup.id.version = 0x0114;
    setup.ff_effects_max = 0;
    if (uinput_setup_device(fd, &setup) != 0) {
        perror("UI_DEV_SETUP");
        uinput_close(fd);
        return 1;
    }
    for (const AxisRange &axis : kAxes) {
        struct uinput_abs_setup range;
        memset(&range, 0, sizeof range);
        range.code = static_cast<__u16>(axis.code);
        range.absinfo.minimum = axis.minimum;
        range.absinfo.maximum = axis.maximum;
        if (uinput_setup_axis(fd, &range) != 0)
            perror("UI_ABS_SETUP");
    }
    if (uinput_create(fd) != 0) {
        perror("UI_DEV_CREATE");
        uinput_close(fd);
        return 1;
    }
    std::lock_guard<std::mutex> lock(sPadWriteMutex);
    s_fd[pad] = fd;
    return 0;
}

void orvani_vkey(int pad, int code, int value)
{
    writeEvent(pad, EV_KEY, code, value);
}

void orvani_vaxis(int pad, int axis, int value)
{
    writeEvent(pad, EV_ABS, axis, value);
}

void orvani_vsw(int pad, int code, int value)
{
    writeEvent(pad, EV_SW, code, value);
}

void pad_send_to_first(void *, int type, int code, int value)
{
    writeEvent(0, type, code, value);
}
