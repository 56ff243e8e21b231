/*
 * Packs text into length-prefixed frames and unpacks them from a socket. Sending builds header and
 * text in one block, so both leave in a single call. Receiving takes the header first, checks it,
 * and only then reads as many text bytes as it announced, through helpers that wait with poll
 * before each read. No state is kept between calls.
 */
#include "music_frame.h"

#include "common/logger.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kDumpMax = 1024;

// Writing byte by byte fixes the wire order as little-endian on any host: the magic 0xABCDEDCB
// goes out as CB ED CD AB.
void putLe32(unsigned char *p, uint32_t v)
{
    p[0] = v & 0xff;
    p[1] = (v >> 8) & 0xff;
    p[2] = (v >> 16) & 0xff;
    p[3] = (v >> 24) & 0xff;
}

uint32_t getLe32(const unsigned char *p)
{
    // The top byte is cast before the shift because it would otherwise be a signed int, and 0xAB
    // shifted by 24 does not fit one.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// 1 when the socket has bytes (or its end) to read, 0 after the timeout,
// -1 on error.
int waitReadable(int fd, int timeoutMs)
{
    struct pollfd pfd = {fd, POLLIN, 0};
    for (;;) {
        int rc = poll(&pfd, 1, timeoutMs);
        if (rc < 0 && errno == EINTR)
            continue;
        // A hang-up also makes poll return 1, so it is the read that follows which reports the
        // end.
        return rc;
    }
}

// One read after waiting for data: the bytes read, 0 at the end of the
// stream or after the timeout, -1 on error.
ssize_t readSome(int fd, void *buffer, size_t size, int timeoutMs)
{
    if (waitReadable(fd, timeoutMs) <= 0)
        return 0;
    for (;;) {
        ssize_t n = read(fd, buffer, size);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

// A frame may arrive in pieces, so each piece gets its own wait.
ssize_t readExactly(int fd, char *buffer, size_t size, int timeoutMs, ssize_t *last)
{
    size_t got = 0;
    *last = 0;
    // Ten bytes arriving as four and then six take two passes. A short count is returned as it is,
    // with *last telling whether the end or timeout (0) or an error (-1) cut it off.
    while (got < size) {
        ssize_t n = readSome(fd, buffer + got, size - got, timeoutMs);
        *last = n;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

void dropSome(int fd, int timeoutMs, bool dump)
{
    // The extra byte leaves room for the NUL, which is written at index 0 when nothing was read.
    char junk[kDumpMax + 1];
    ssize_t n = readSome(fd, junk, kDumpMax, timeoutMs);
    junk[n > 0 ? n : 0] = '\0';
    if (dump)
        oprintf("readbuffer: dump %s\n", junk);
}
} // namespace

int writeBuffer(int fd, const char *text, int length)
{
    if (length < 1 || length > MUSIC_FRAME_MAX) {
        oprintf("writebuffer: len %d out of 1..%d\n", length, MUSIC_FRAME_MAX);
        return -1;
    }
    unsigned char *frame = static_cast<unsigned char *>(malloc(MUSIC_FRAME_HEADER + length));
    if (!frame)
        return -1;
    putLe32(frame, MUSIC_FRAME_MAGIC);
    putLe32(frame + 4, static_cast<uint32_t>(length));
    memcpy(frame + MUSIC_FRAME_HEADER, text, length);
    // A peer that has gone away must not end the server with SIGPIPE.
    int rc = static_cast<int>(send(fd, frame, MUSIC_FRAME_HEADER + length, MSG_NOSIGNAL));
    free(frame);
    // The result counts the header too: a 10-byte text sent whole gives 18.
    return rc;
}

int frame_read(int fd, char *buffer, int timeoutMs)
{
    unsigned char header[MUSIC_FRAME_HEADER];
    ssize_t last = 0;
    if (readExactly(fd, reinterpret_cast<char *>(header), sizeof header, timeoutMs, &last) !=
        static_cast<ssize_t>(sizeof header))
        return -1;
    uint32_t magic = getLe32(header);
    // Taken as signed, so an announced length of 0xFFFFFFFF becomes -1 and is caught by the check
    // for less than 1.
    int32_t length = static_cast<int32_t>(getLe32(header + 4));
    if (magic != MUSIC_FRAME_MAGIC) {
        oprintf("readbuffer: magic %x != %x\n", magic, MUSIC_FRAME_MAGIC);
        dropSome(fd, timeoutMs, true);
        return -1;
    }
    if (length > MUSIC_FRAME_MAX) {
        oprintf("readbuffer: len %d > %d\n", length, MUSIC_FRAME_MAX);
        dropSome(fd, timeoutMs, false);
        return -1;
    }
    if (length < 1)
        return -1;
    ssize_t got = readExactly(fd, buffer, static_cast<size_t>(length), timeoutMs, &last);
    if (got != length) {
        oprintf("readbuffer: readed %d, n %d\n", static_cast<int>(got), static_cast<int>(last));
        return -1;
    }
    // The index can be 4096 at most, which is why the caller's buffer needs one byte more than
    // MUSIC_FRAME_MAX.
    buffer[length] = '\0';
    return length;
}
