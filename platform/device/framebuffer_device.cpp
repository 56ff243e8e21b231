// Device form of the frame buffer queries: the kernel's frame buffer
// interface answers both through ioctls on /dev/fb0.
#include "platform/framebuffer.h"

#include <linux/fb.h>
#include <sys/ioctl.h>

int fb_get_screen_info(int fd, FbScreenInfo *info)
{
    fb_var_screeninfo var{};
    if (ioctl(fd, FBIOGET_VSCREENINFO, &var) != 0)
        return -1;
    *info = FbScreenInfo{var.xres, var.yres, var.xres_virtual, var.yres_virtual, var.bits_per_pixel};
    return 0;
}

int fb_get_memory_info(int fd, FbMemoryInfo *info)
{
    fb_fix_screeninfo fix{};
    if (ioctl(fd, FBIOGET_FSCREENINFO, &fix) != 0)
        return -1;
    *info = FbMemoryInfo{fix.smem_start, fix.smem_len};
    return 0;
}
