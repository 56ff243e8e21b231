#pragma once
#include <cstdint>

// The G2D engine behind /dev/g2d: a bit-block copy of an ARGB8888 image at one
// physical address into another, rotated by 270 degrees. The source is
// width x height pixels with a pitch of width x 4 bytes; the target is
// height x width pixels with a pitch of height x 4 bytes. Source pixel (x, y)
// lands on target pixel (y, width - 1 - x), so the landscape canvas's top
// edge becomes the portrait buffer's left edge.
struct G2dRotateCopy {
    uint64_t source;
    uint64_t target;
    uint32_t width;
    uint32_t height;
};

// Issues the copy on an open G2D device: 0 on success, -1 with errno set.
int g2d_rotate270_copy(int fd, const G2dRotateCopy *copy);
