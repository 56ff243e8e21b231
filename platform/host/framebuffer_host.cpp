// Host form of the frame buffer queries. In the sandbox /dev/fb0 is a plain
// file: it is a 720-pixel-wide ARGB8888 panel whose memory is the whole file,
// so the virtual height follows the file's size. A real frame buffer device
// (a character device) is asked itself.
#include "platform/framebuffer.h"
#include "fb_host_memory.h"

#include <cerrno>
#include <linux/fb.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

namespace {
// The size of the file behind a plain-file frame buffer, -1 for a device.
long long plainFileSize(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return -2;
    if (S_ISREG(st.st_mode))
        return st.st_size;
    return -1;
}
} // namespace

int fb_get_screen_info(int fd, FbScreenInfo *info)
{
    long long size = plainFileSize(fd);
    if (size == -2)
        return -1;
    if (size == -1) {
        fb_var_screeninfo var{};
        if (ioctl(fd, FBIOGET_VSCREENINFO, &var) != 0)
            return -1;
        *info = FbScreenInfo{var.xres, var.yres, var.xres_virtual, var.yres_virtual, var.bits_per_pixel};
        return 0;
    }
    uint64_t line = uint64_t(kHostFbWidth) * kHostFbBytesPerPixel;
    *info = FbScreenInfo{kHostFbWidth, kHostFbHeight, kHostFbWidth, uint32_t(uint64_t(size) / line),
                         kHostFbBytesPerPixel * 8};
    return 0;
}

int fb_get_memory_info(int fd, FbMemoryInfo *info)
{
    long long size = plainFileSize(fd);
    if (size == -2)
        return -1;
    if (size == -1) {
        fb_fix_screeninfo fix{};
        if (ioctl(fd, FBIOGET_FSCREENINFO, &fix) != 0)
            return -1;
        *info = FbMemoryInfo{fix.smem_start, fix.smem_len};
        return 0;
    }
    if (size > 0xffffffffLL) {
        errno = EOVERFLOW;
        return -1;
    }
    *info = FbMemoryInfo{kHostFbPhysicalStart, uint32_t(size)};
    return 0;
}
