#include "stick_mapping.h"

#include <cstring>
#include <linux/input.h>

namespace {
struct KeyBit {
    uint8_t bit;
    int code;
    int rotatedCode;
};

// In the order the buttons are reported; with the rotated button layout the
// face buttons move a quarter turn.
const KeyBit kRightKeys[] = {
    {0x01, BTN_TR, BTN_TR},         {0x40, BTN_SELECT, BTN_SELECT}, {0x80, BTN_START, BTN_START},
    {0x10, BTN_EAST, BTN_WEST},     {0x20, BTN_SOUTH, BTN_EAST},    {0x04, BTN_WEST, BTN_NORTH},
    {0x08, BTN_NORTH, BTN_SOUTH},
};
const KeyBit kLeftKeys[] = {{0x01, BTN_TL, BTN_TL}, {0x80, BTN_MODE, BTN_MODE}};

constexpr uint8_t kRightR2 = 0x02;
constexpr uint8_t kLeftL2 = 0x02;
constexpr uint8_t kUp = 0x04, kDown = 0x20, kLeft = 0x08, kRight = 0x10;
constexpr int kTriggerPressed = 255;

// The hat comes from which of its two directions are held at the end of the
// frame, so a direction pressed in the same frame as the opposite one is
// released still shows; both held cancel out.
int hatValue(uint8_t buttons, uint8_t negative, uint8_t positive)
{
    // With up 0x04 and down 0x20: 0x04 gives -1, 0x20 gives 1, and 0x24 gives 0.
    return ((buttons & positive) ? 1 : 0) - ((buttons & negative) ? 1 : 0);
}

int bitIndex(uint8_t bit)
{
    return __builtin_ctz(bit);
}

// A launcher may set or remove the rotation flag while its launch button is
// still held: the release goes to the key that was pressed, so nothing stays
// down for the game and nothing is released that was never pressed.
void sendKeys(StickHalfState *state, const KeyBit *keys, size_t count, uint8_t before, uint8_t now, bool rotated,
              PadEventSink sink, void *context)
{
    for (size_t i = 0; i < count; ++i) {
        uint8_t bit = keys[i].bit;
        if (!((before ^ now) & bit))
            continue;
        int &pressed = state->pressedKey[bitIndex(bit)];
        if (now & bit) {
            pressed = rotated ? keys[i].rotatedCode : keys[i].code;
            sink(context, EV_KEY, pressed, 1);
        } else {
            sink(context, EV_KEY, pressed, 0);
        }
    }
}

void sendTrigger(uint8_t bit, int axis, uint8_t before, uint8_t now, PadEventSink sink, void *context)
{
    if ((before ^ now) & bit)
        sink(context, EV_ABS, axis, (now & bit) ? kTriggerPressed : 0);
}

void sendHat(int axis, int before, int now, PadEventSink sink, void *context)
{
    if (before != now)
        sink(context, EV_ABS, axis, now);
}

int distance(int a, int b)
{
    long long d = static_cast<long long>(a) - b;
    return d < 0 ? static_cast<int>(-d) : static_cast<int>(d);
}
} // namespace

void stickmap_init(StickHalfState *state, StickHalfSide side, const StickCalibration &calibration)
{
    memset(state, 0, sizeof *state);
    state->side = side;
    state->calibration = stick_calibration_usable(calibration) ? calibration : kStickCalibrationDefault;
    state->lastX = -1;
    state->lastY = -1;
}

// Each side of the rest position is scaled by its own span, so an off-centre stick still reaches
// full scale both ways. With minimum 0, zero 100 and maximum 300, raw 200 gives half of full scale
// and raw 50 gives minus half. Readings beyond the range are clamped, and a side without a span
// gives 0 instead of a division by zero.
int stickmap_scale(int raw, int minimum, int zero, int maximum)
{
    long long offset = static_cast<long long>(raw) - zero;
    if (offset > 0) {
        long long span = static_cast<long long>(maximum) - zero;
        if (span <= 0)
            return 0;
        long long scaled = offset * kStickFullScale / span;
        return static_cast<int>(scaled > kStickFullScale ? kStickFullScale : scaled);
    }
    if (offset < 0) {
        long long span = static_cast<long long>(zero) - minimum;
        if (span <= 0)
            return 0;
        long long scaled = offset * kStickFullScale / span;
        return static_cast<int>(scaled < -kStickFullScale ? -kStickFullScale : scaled);
    }
    return 0;
}

void stickmap_process(StickHalfState *state, const StickFrame &frame, uint8_t turboMask, bool rotate270,
                      PadEventSink sink, void *context)
{
    StickFrame current = frame;
    // A held turbo button reads as pressed and released on alternate frames.
    if (state->turboToggle != 0)
        current.bytes[2] &= static_cast<uint8_t>(~turboMask);
    state->turboToggle = state->turboToggle == 0 ? 1 : 0;

    uint8_t before = stick_frame_buttons(state->last);
    uint8_t now = stick_frame_buttons(current);
    int xAxis, yAxis;
    if (state->side == kRightHalf) {
        sendKeys(state, kRightKeys, sizeof kRightKeys / sizeof kRightKeys[0], before, now, rotate270, sink, context);
        sendTrigger(kRightR2, ABS_RZ, before, now, sink, context);
        xAxis = ABS_RX;
        yAxis = ABS_RY;
    } else {
        sendKeys(state, kLeftKeys, sizeof kLeftKeys / sizeof kLeftKeys[0], before, now, false, sink, context);
        sendHat(ABS_HAT0Y, hatValue(before, kUp, kDown), hatValue(now, kUp, kDown), sink, context);
        sendHat(ABS_HAT0X, hatValue(before, kLeft, kRight), hatValue(now, kLeft, kRight), sink, context);
        sendTrigger(kLeftL2, ABS_Z, before, now, sink, context);
        xAxis = ABS_X;
        yAxis = ABS_Y;
    }

    const StickCalibration &c = state->calibration;
    int sx = stickmap_scale(stick_frame_x(current), c.x_min, c.x_zero, c.x_max);
    int sy = stickmap_scale(stick_frame_y(current), c.y_min, c.y_zero, c.y_max);
    long long radius2 = static_cast<long long>(sx) * sx + static_cast<long long>(sy) * sy;
    if (radius2 < static_cast<long long>(kStickDeadZone) * kStickDeadZone) {
        sx = 0;
        sy = 0;
    }
    // Both axes go out negated: a raw value below the stick's zero gives a
    // positive axis value.
    if (distance(-sx, state->lastX) >= kStickHysteresis) {
        state->lastX = -sx;
        sink(context, EV_ABS, xAxis, -sx);
    }
    if (distance(sy, state->lastY) >= kStickHysteresis) {
        state->lastY = sy;
        sink(context, EV_ABS, yAxis, -sy);
    }
    state->last = current;
}
