/*
 * Finds the size a picture claims by trying the PNG, JPEG and BMP readers in turn on its leading
 * bytes. Each reader checks its format's mark and the bytes it needs before it takes a size. The
 * results go through local variables, so the caller's width, height and kind change only when one
 * reader accepts.
 */
#include "common/picture_header.h"

#include <cstdint>
#include <cstring>

namespace {
unsigned be16(const unsigned char *p) { return (p[0] << 8) | p[1]; }
// The top byte is widened before the shift: as an int, a value from 0x80 up would be shifted into
// the sign bit.
uint32_t be32(const unsigned char *p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
uint32_t le32(const unsigned char *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool pngSize(const unsigned char *b, size_t n, int *w, int *h)
{
    static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // IHDR is always the first chunk.
    if (n < 24 || memcmp(b, kSignature, 8) != 0 || memcmp(b + 12, "IHDR", 4) != 0)
        return false;
    const uint32_t pw = be32(b + 16), ph = be32(b + 20);
    // Anything larger would turn negative in the int results.
    if (pw > 0x7fffffff || ph > 0x7fffffff)
        return false;
    *w = static_cast<int>(pw);
    *h = static_cast<int>(ph);
    return true;
}

// The first frame header (SOFn) after the segments before it.
bool jpegSize(const unsigned char *b, size_t n, int *w, int *h)
{
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return false;
    size_t at = 2;
    // A round needs four bytes: the marker's two and the two of the length after it.
    while (at + 4 <= n) {
        if (b[at] != 0xFF)
            return false;
        const unsigned marker = b[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        // These markers have no length field; the bytes after them would be misread as one.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        const size_t segment = be16(b + at + 2);
        // The length counts its own two bytes, so a smaller value is broken.
        if (segment < 2)
            return false;
        // C4, C8 and CC lie within the range but do not start a frame.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Marker, length, precision, height and width take 2 + 2 + 1 + 2 + 2 = 9 bytes, 7 of
            // them counted by the length.
            if (at + 9 > n || segment < 7)
                return false;
            *h = static_cast<int>(be16(b + at + 5));
            *w = static_cast<int>(be16(b + at + 7));
            return true;
        }
        // From 2, a length of 16 leads to 20. A jump past the end stops the loop and gives false.
        at += 2 + segment;
    }
    return false;
}

// The info header after the 14-byte file header: the old OS/2 one of 12
// bytes holds 16-bit sizes, and the decoder takes every other one for a
// header of 32-bit sizes, the height negative for a picture stored top-down.
bool bmpSize(const unsigned char *b, size_t n, int *w, int *h)
{
    if (n < 26 || b[0] != 'B' || b[1] != 'M')
        return false;
    const uint32_t infoSize = le32(b + 14);
    if (infoSize == 12) {
        *w = static_cast<int>(b[18] | (b[19] << 8));
        *h = static_cast<int>(b[20] | (b[21] << 8));
        return *w > 0 && *h > 0;
    }
    const int32_t bw = static_cast<int32_t>(le32(b + 18)), bh = static_cast<int32_t>(le32(b + 22));
    // INT32_MIN has no positive counterpart, so it is refused before the height is negated; -600
    // becomes 600.
    if (bw <= 0 || bh == 0 || bh == INT32_MIN)
        return false;
    *w = bw;
    *h = bh < 0 ? -bh : bh;
    return true;
}
} // namespace

bool pictureHeaderSize(const unsigned char *bytes, size_t length, int *width, int *height, PictureKind *kind)
{
    if (!bytes)
        return false;
    int w = 0, h = 0;
    PictureKind found;
    if (pngSize(bytes, length, &w, &h))
        found = PictureKind::Png;
    else if (jpegSize(bytes, length, &w, &h))
        found = PictureKind::Jpeg;
    else if (bmpSize(bytes, length, &w, &h))
        found = PictureKind::Bmp;
    else
        return false;
    *width = w;
    *height = h;
    if (kind)
        *kind = found;
    return true;
}
