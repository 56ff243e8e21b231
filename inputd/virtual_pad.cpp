#include "virtual_pad.h"

#include "platform/uinput.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/time.h>

namespace {
// -1 marks a pad with no device yet. A larger kMostPads needs more entries here, or the added pads
// would start as descriptor 0.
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

// Writes each event followed by its report, all in one write.
void writeEvents(int pad, const int *types, const int *codes, const int *values, int count)
{
    if (pad < 0 || pad >= kMostPads || count <= 0)
        return;
    struct input_event events[2 * PadEventBatch::kMostEvents];
    if (count > PadEventBatch::kMostEvents)
        count = PadEventBatch::kMostEvents;
    struct timeval now;
    gettimeofday(&now, nullptr);
    // Only the events sent are filled: a frame has a few, and a wake-up
    // finds little of the daemon in the cache.
    for (int i = 0; i < count; ++i) {
        events[2 * i].time = now;
        events[2 * i].type = static_cast<__u16>(types[i]);
        events[2 * i].code = static_cast<__u16>(codes[i]);
        events[2 * i].value = values[i];
        events[2 * i + 1].time = now;
        events[2 * i + 1].type = EV_SYN;
        events[2 * i + 1].code = SYN_REPORT;
        events[2 * i + 1].value = 0;
    }
    std::lock_guard<std::mutex> lock(sPadWriteMutex);
    if (s_fd[pad] >= 0)
        uinput_write_events(s_fd[pad], events, static_cast<size_t>(2 * count));
}

void writeEvent(int pad, int type, int code, int value)
{
    writeEvents(pad, &type, &code, &value, 1);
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
    // A failed enable is reported and setup goes on; a failure of device setup or creation closes
    // the descriptor and returns 1.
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
    // Creation comes after the keys, axes and ranges because the kernel takes them as they stand
    // at this point. The descriptor is published only once it succeeds.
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

void pad_batch_add(void *context, int type, int code, int value)
{
    auto *batch = static_cast<PadEventBatch *>(context);
    // A full batch drops further events: after 32, the next add changes nothing.
    if (batch->count >= PadEventBatch::kMostEvents)
        return;
    batch->type[batch->count] = type;
    batch->code[batch->count] = code;
    batch->value[batch->count] = value;
    ++batch->count;
}

void pad_batch_send(PadEventBatch *batch)
{
    writeEvents(0, batch->type, batch->code, batch->value, batch->count);
    // Emptying the batch readies it for the next frame; otherwise the old events would be sent
    // again.
    batch->count = 0;
}
