#pragma once
// The music request protocol's framing: a magic number, a length and that
// many bytes of JSON text, the same in both directions.
#include <cstdint>

#define MUSIC_FRAME_MAGIC 0xABCDEDCBu
#define MUSIC_FRAME_HEADER 8
#define MUSIC_FRAME_MAX 4096

// Sends one frame with a single write. The write's result, or -1 when the
// text is empty, longer than a frame may carry, or no memory is left.
int writeBuffer(int fd, const char *text, int length);

// Reads one frame from a non-blocking socket into buffer, which holds
// MUSIC_FRAME_MAX bytes plus the terminating NUL it gets. Each wait for more
// bytes lasts up to timeoutMs. The text's length, or -1 when the frame is
// broken or the peer went away; the connection is then of no further use.
int frame_read(int fd, char *buffer, int timeoutMs);
