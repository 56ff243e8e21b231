// Device form of the G2D rotating copy: one bit-block request (0x55) of the
// system-on-chip's G2D driver on physically addressed images. The records
// below are that driver's request layout for the target kernel.
#include "platform/g2d.h"

#include <cerrno>
#include <sys/ioctl.h>

namespace {
constexpr unsigned long kG2dBitBlitRequest = 0x55;
constexpr uint32_t kRotate270 = 0x300;
constexpr uint32_t kFormatArgb8888 = 0;
constexpr uint32_t kGlobalAlpha = 1;

struct G2dRect {
    int32_t x, y;
    uint32_t w, h;
};
struct G2dSize {
    uint32_t w, h;
};
struct G2dPoint {
    int32_t x, y;
};

// The driver reads these records as raw memory, so the order and width of the fields must not
// change. Fields that image() does not set stay zero.
struct G2dImage {
    uint32_t bbuff;
    uint32_t color;
    uint32_t format;
    uint32_t laddr[3];
    uint32_t haddr[3];
    uint32_t width;
    uint32_t height;
    uint32_t align[3];
    G2dRect clip_rect;
    G2dSize resize;
    G2dPoint coor;
    int32_t fd;
    uint32_t use_phy_addr;
    uint32_t alpha_mode;
    uint32_t alpha;
};

struct G2dBlit {
    uint32_t flag;
    G2dImage source;
    G2dImage target;
};

// Describes a whole image, with the clip rectangle covering all of it. The address must be a
// physical one, not a pointer of this process.
G2dImage image(uint64_t address, uint32_t width, uint32_t height)
{
    G2dImage img{};
    img.bbuff = 1;
    img.format = kFormatArgb8888;
    // The address is split into halves: 0x123456000 gives 0x23456000 here and 1 in haddr[0].
    img.laddr[0] = uint32_t(address);
    img.haddr[0] = uint32_t(address >> 32);
    img.width = width;
    img.height = height;
    img.clip_rect = G2dRect{0, 0, width, height};
    img.resize = G2dSize{width, height};
    // No buffer descriptor is passed, as use_phy_addr selects the address above.
    img.fd = -1;
    img.use_phy_addr = 1;
    img.alpha_mode = kGlobalAlpha;
    img.alpha = 255;
    return img;
}
} // namespace

int g2d_rotate270_copy(int fd, const G2dRotateCopy *copy)
{
    if (!copy) {
        errno = EINVAL;
        return -1;
    }
    G2dBlit blit{};
    blit.flag = kRotate270;
    blit.source = image(copy->source, copy->width, copy->height);
    // A quarter turn swaps the sides: a source of 1280x720 needs a target of 720x1280.
    blit.target = image(copy->target, copy->height, copy->width);
    return ioctl(fd, kG2dBitBlitRequest, &blit) < 0 ? -1 : 0;
}
