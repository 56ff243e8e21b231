#pragma once
#include <cstdint>

// Decodes the code point at p and moves p past it. A malformed or cut
// sequence counts as one U+FFFD per byte, so a walk always ends.
inline uint32_t utf8Next(const char *&p)
{
    const auto *s = reinterpret_cast<const unsigned char *>(p);
    unsigned char lead = s[0];
    int length;
    uint32_t codePoint;
    if (lead < 0x80) {
        ++p;
        return lead;
    } else if ((lead & 0xe0) == 0xc0) {
        length = 2;
        codePoint = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        codePoint = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        ++p;
        return 0xfffd;
    }
    for (int i = 1; i < length; ++i) {
        if ((s[i] & 0xc0) != 0x80) {
            ++p;
            return 0xfffd;
        }
        codePoint = (codePoint << 6) | (s[i] & 0x3f);
    }
    p += length;
    return codePoint;
}
