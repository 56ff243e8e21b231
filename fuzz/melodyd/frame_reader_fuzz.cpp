// melodyd's frame reader over what a client sends: the frames it returns are
// exactly those a plain decoding of the bytes finds (magic 0xABCDEDCB, a
// little-endian length of 1 to 4096, the text), and it stops at the first
// broken frame. Each frame read, written again by the server's writer,
// reads back the same.
#include "fuzz_check.h"
#include "socket_bytes.h"

#include "music_frame.h"

#include <cstdint>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {
uint32_t le32(const uint8_t *p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void expectWrittenFrameReadsBack(const char *text, int length)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        return;
    fuzzExpect(writeBuffer(fds[1], text, length) == MUSIC_FRAME_HEADER + length, "a frame is written whole");
    char again[MUSIC_FRAME_MAX + 1];
    fuzzExpect(frame_read(fds[0], again, 0) == length && memcmp(again, text, length) == 0,
               "a written frame reads back the same");
    close(fds[0]);
    close(fds[1]);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int peer;
    int fd = socketWithBytes(data, size, &peer);
    if (fd < 0)
        return 0;
    char buffer[MUSIC_FRAME_MAX + 1];
    size_t at = 0;
    for (;;) {
        int length = frame_read(fd, buffer, 0);
        bool whole = size - at >= MUSIC_FRAME_HEADER && le32(data + at) == MUSIC_FRAME_MAGIC;
        int32_t expected = whole ? static_cast<int32_t>(le32(data + at + 4)) : -1;
        whole = whole && expected >= 1 && expected <= MUSIC_FRAME_MAX &&
                size - at - MUSIC_FRAME_HEADER >= static_cast<size_t>(expected);
        if (!whole) {
            fuzzExpect(length == -1, "a broken or cut frame is refused");
            break;
        }
        fuzzExpect(length == expected, "a whole frame is read with its length");
        fuzzExpect(memcmp(buffer, data + at + MUSIC_FRAME_HEADER, length) == 0 && buffer[length] == '\0',
                   "a frame's text is the bytes sent, terminated");
        if (at == 0)
            expectWrittenFrameReadsBack(buffer, length);
        at += MUSIC_FRAME_HEADER + length;
    }
    close(fd);
    close(peer);
    return 0;
}
