#pragma once
#include <cstddef>
#include <cstdint>

// The 8-byte frame each controller half sends over its serial port:
//   0 start marker 0xFF, 1 not interpreted, 2 button bits (1 = pressed),
//   3-4 stick X and 5-6 stick Y (unsigned, big-endian), 7 end marker 0xFE.
constexpr size_t kStickFrameSize = 8;
constexpr uint8_t kStickFrameStart = 0xFF;
constexpr uint8_t kStickFrameEnd = 0xFE;

struct StickFrame {
    uint8_t bytes[kStickFrameSize];
};

inline uint8_t stick_frame_buttons(const StickFrame &frame) { return frame.bytes[2]; }
inline int stick_frame_x(const StickFrame &frame) { return frame.bytes[3] << 8 | frame.bytes[4]; }
inline int stick_frame_y(const StickFrame &frame) { return frame.bytes[5] << 8 | frame.bytes[6]; }

// One read of the port taken as a frame, as the stick daemon does: at least
// 8 bytes with both markers in place; only the first 8 are used.
bool stick_frame_from_read(const uint8_t *data, size_t length, StickFrame *frame);

// A byte stream cut into frames wherever the markers line up, whatever the
// reads' boundaries: a frame split over two reads is joined, bytes before a
// start marker are skipped. Starts empty ({}).
struct StickFrameStream {
    uint8_t pending[kStickFrameSize];
    size_t count;
};

// Feeds the bytes of one read; returns how many whole frames they completed,
// the newest of them in *latest (untouched when none).
size_t stick_frame_stream_feed(StickFrameStream *stream, const uint8_t *data, size_t length, StickFrame *latest);
