// The size a picture file's header claims, read before anything is decoded.
#include "common/picture_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using Bytes = std::vector<unsigned char>;

// Builds only the first 24 bytes of a PNG: the signature, the length and type of the IHDR chunk,
// then width and height with the high byte first. A width of 300 becomes 0, 0, 1, 44.
Bytes png(unsigned width, unsigned height)
{
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (unsigned v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            b.push_back(static_cast<unsigned char>(v >> shift));
    return b;
}

// A JPEG whose frame header comes after an application segment of the given
// length, as a camera's picture with its EXIF block does.
Bytes jpeg(unsigned width, unsigned height, size_t appLength)
{
    // A segment's length counts its own two bytes but not the marker, hence the + 2: 60000 bytes
    // of content are announced as 60002, or EA 62. The content must stay at or below 65533 bytes
    // to fit.
    Bytes b = {0xFF, 0xD8, 0xFF, 0xE1, static_cast<unsigned char>((appLength + 2) >> 8),
               static_cast<unsigned char>(appLength + 2)};
    b.resize(b.size() + appLength, 'e');
    // The doubled FF is a fill byte, which JPEG allows before a marker, so a reader has to skip
    // it. Height comes before width in a frame header.
    Bytes frame = {0xFF, 0xFF, 0xC2, 0, 11, 8, static_cast<unsigned char>(height >> 8),
                   static_cast<unsigned char>(height), static_cast<unsigned char>(width >> 8),
                   static_cast<unsigned char>(width)};
    b.insert(b.end(), frame.begin(), frame.end());
    return b;
}

// The size of the info header decides the layout: the 12-byte form has 16-bit sizes at 18 and 20,
// the later ones 32-bit sizes at 18 and 22.
Bytes bmp(unsigned infoSize, long width, long height)
{
    Bytes b(30, 0);
    b[0] = 'B';
    b[1] = 'M';
    // Writes the low byte first. A negative size arrives in two's complement, so -16 in four bytes
    // is F0 FF FF FF.
    auto put = [&](size_t at, unsigned long v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put(14, infoSize, 4);
    if (infoSize == 12) {
        put(18, static_cast<unsigned long>(width), 2);
        put(20, static_cast<unsigned long>(height), 2);
    } else {
        put(18, static_cast<unsigned long>(width), 4);
        put(22, static_cast<unsigned long>(height), 4);
    }
    return b;
}

Bytes cut(Bytes b, size_t length)
{
    b.resize(length);
    return b;
}

TEST(PictureHeader, ClaimedSizes)
{
    // The cuts fall at chosen places: 20 bytes of PNG end right after the width, and 100 bytes of
    // JPEG end inside the application segment, which runs to byte 106. 0x80000000 is one more than
    // an int holds. The kind in rows of unknown size is only a filler and is not compared.
    const struct {
        const char *what;
        Bytes bytes;
        bool known;
        int width, height;
        PictureKind kind;
    } table[] = {
        {"PNG", png(300, 90), true, 300, 90, PictureKind::Png},
        {"PNG claiming 30000 x 30000", png(30000, 30000), true, 30000, 30000, PictureKind::Png},
        {"PNG beyond an int", png(0x80000000u, 1), false, 0, 0, PictureKind::Png},
        {"PNG cut in its size", cut(png(300, 90), 20), false, 0, 0, PictureKind::Png},
        {"JPEG", jpeg(256, 32, 4), true, 256, 32, PictureKind::Jpeg},
        {"JPEG after a long EXIF block", jpeg(640, 480, 60000), true, 640, 480, PictureKind::Jpeg},
        {"JPEG cut before its frame", cut(jpeg(640, 480, 100), 100), false, 0, 0, PictureKind::Jpeg},
        {"BMP stored top-down", bmp(40, 16, -16), true, 16, 16, PictureKind::Bmp},
        {"BMP of the old 12-byte header", bmp(12, 640, 480), true, 640, 480, PictureKind::Bmp},
        {"BMP without height", bmp(40, 16, 0), false, 0, 0, PictureKind::Bmp},
        {"BMP of negative width", bmp(40, -5, 16), false, 0, 0, PictureKind::Bmp},
        {"a script", Bytes{'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'}, false, 0, 0, PictureKind::Bmp},
        {"nothing", Bytes{}, false, 0, 0, PictureKind::Bmp},
    };
    for (const auto &c : table) {
        // No picture has a size of -1, so finding it afterwards proves that a refused header wrote
        // nothing.
        int w = -1, h = -1;
        PictureKind kind = PictureKind::Png;
        EXPECT_EQ(pictureHeaderSize(c.bytes.data(), c.bytes.size(), &w, &h, &kind), c.known) << c.what;
        if (c.known) {
            EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.width, c.height)) << c.what;
            EXPECT_EQ(kind, c.kind) << c.what;
        } else {
            EXPECT_EQ(std::make_pair(w, h), std::make_pair(-1, -1)) << c.what << ": left untouched";
        }
    }
}

} // namespace
