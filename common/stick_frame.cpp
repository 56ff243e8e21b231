/*
 * Recognises stick frames by their two markers, either in a single read or across a stream. The
 * stream keeps an unfinished frame in its pending bytes between calls, so one stream must see a
 * port's bytes in order.
 */
#include "common/stick_frame.h"

#include <cstring>

bool stick_frame_from_read(const uint8_t *data, size_t length, StickFrame *frame)
{
    if (length < kStickFrameSize || data[0] != kStickFrameStart || data[kStickFrameSize - 1] != kStickFrameEnd)
        return false;
    memcpy(frame->bytes, data, kStickFrameSize);
    return true;
}

namespace {
// Drops pending bytes up to the next start marker after the first byte.
void skipToNextStart(StickFrameStream *stream)
{
    size_t next = 1;
    while (next < stream->count && stream->pending[next] != kStickFrameStart)
        ++next;
    memmove(stream->pending, stream->pending + next, stream->count - next);
    stream->count -= next;
}
} // namespace

size_t stick_frame_stream_feed(StickFrameStream *stream, const uint8_t *data, size_t length, StickFrame *latest)
{
    size_t frames = 0;
    for (size_t i = 0; i < length; ++i) {
        if (stream->count == 0 && data[i] != kStickFrameStart)
            continue;
        stream->pending[stream->count++] = data[i];
        if (stream->count < kStickFrameSize)
            continue;
        if (stream->pending[kStickFrameSize - 1] == kStickFrameEnd) {
            memcpy(latest->bytes, stream->pending, kStickFrameSize);
            stream->count = 0;
            ++frames;
        } else {
            // A start marker may also be a data byte, so the later bytes are tried again: pending
            // FF 01 FF 02 03 04 05 06 becomes FF 02 03 04 05 06, count 6. At least one byte goes,
            // which leaves room for the next append.
            skipToNextStart(stream);
        }
    }
    return frames;
}
