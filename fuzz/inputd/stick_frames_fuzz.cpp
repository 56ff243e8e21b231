// The bytes of a controller half's serial port, cut into reads, as the stick
// daemon takes them (one frame from the start of each read) and as the menu's
// calibration takes them (frames found wherever the markers line up). The
// first input byte picks the read length, the second the turbo mask and the
// rotated layout. Every event stays within the pad's ranges, and every frame
// the stream finds is one the markers bound.
#include "fuzz_check.h"

#include "common/stick_frame.h"
#include "stick_mapping.h"

#include <cstdint>
#include <linux/input.h>

namespace {
void checkEvent(void *, int type, int code, int value)
{
    if (type == EV_KEY) {
        fuzzExpect(code >= BTN_SOUTH && code <= BTN_MODE, "a key of the pad");
        fuzzExpect(value == 0 || value == 1, "a key is pressed or released");
        return;
    }
    fuzzExpect(type == EV_ABS, "only keys and axes come from frames");
    switch (code) {
    case ABS_HAT0X:
    case ABS_HAT0Y:
        fuzzExpect(value >= -1 && value <= 1, "the hat within -1..1");
        break;
    case ABS_Z:
    case ABS_RZ:
        fuzzExpect(value == 0 || value == 255, "a trigger is 0 or 255");
        break;
    case ABS_X:
    case ABS_Y:
    case ABS_RX:
    case ABS_RY:
        fuzzExpect(value >= -kStickFullScale && value <= kStickFullScale, "a stick within its full scale");
        break;
    default:
        fuzzExpect(false, "an axis of the pad");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    size_t readLength = data[0] % 99 + 1;
    uint8_t turbo = data[1];
    bool rotated = data[1] & 1;
    data += 2;
    size -= 2;

    StickHalfState left, right;
    // A narrow calibration makes small raw values reach the limits too.
    stickmap_init(&left, kLeftHalf, kStickCalibrationDefault);
    stickmap_init(&right, kRightHalf, StickCalibration{100, 300, 100, 300, 200, 200});
    StickFrameStream stream{};
    size_t streamFrames = 0;
    for (size_t at = 0; at < size; at += readLength) {
        size_t n = size - at < readLength ? size - at : readLength;
        StickFrame frame;
        if (stick_frame_from_read(data + at, n, &frame)) {
            stickmap_process(&left, frame, turbo, false, checkEvent, nullptr);
            stickmap_process(&right, frame, turbo, rotated, checkEvent, nullptr);
        }
        StickFrame latest{};
        size_t found = stick_frame_stream_feed(&stream, data + at, n, &latest);
        if (found) {
            fuzzExpect(latest.bytes[0] == kStickFrameStart && latest.bytes[7] == kStickFrameEnd,
                       "a frame found in the stream is bound by its markers");
        }
        streamFrames += found;
        fuzzExpect(stream.count < kStickFrameSize, "less than a frame waits for the next read");
    }
    fuzzExpect(streamFrames <= size / kStickFrameSize, "no byte belongs to two frames");
    return 0;
}
