#pragma once
#include "common/stick_calibration.h"
#include "common/stick_frame.h"

#include <cstdint>

// Turning one controller half's frames into events of the virtual pad:
// button changes into key presses and releases or hat and trigger values,
// the stick into calibrated absolute axis values with a dead zone and a
// report hysteresis. Pure logic: the events go to a sink, so the readers send
// them to the pad and the tests collect them.

enum StickHalfSide { kLeftHalf, kRightHalf };

// Axis values run from -32760 to 32760; smaller changes than this are not
// reported, and deflections inside the dead zone's radius read as rest.
constexpr int kStickFullScale = 32760;
constexpr int kStickHysteresis = 128;
constexpr int kStickDeadZone = 4095;

typedef void (*PadEventSink)(void *context, int type, int code, int value);

struct StickHalfState {
    StickHalfSide side;
    StickCalibration calibration;
    StickFrame last;   // the last processed frame, turbo bits cleared
    // The key sent for each held button bit (bit 0 first): its release goes
    // out under the same code, whatever the layout has become meanwhile.
    int pressedKey[8];
    int turboToggle;
    int lastX;         // the last X sent (negated)
    int lastY;         // the last Y remembered (not negated)
};

// A half before its first frame: last frame zeroed, last values -1. A
// calibration that is not usable gives way to the defaults.
void stickmap_init(StickHalfState *state, StickHalfSide side, const StickCalibration &calibration);

// A raw stick value scaled against its calibrated range to -32760..32760.
int stickmap_scale(int raw, int minimum, int zero, int maximum);

void stickmap_process(StickHalfState *state, const StickFrame &frame, uint8_t turboMask, bool rotate270,
                      PadEventSink sink, void *context);
