#pragma once
#include <cstdint>

// Queries of the frame buffer device /dev/fb0: the screen geometry and where
// its memory lies for the display and G2D engines. The memory itself is
// mapped with mmap on the open device.

struct FbScreenInfo {
    uint32_t xres, yres;                 // visible size
    uint32_t xres_virtual, yres_virtual; // size of the whole memory in pixels
    uint32_t bits_per_pixel;
};

struct FbMemoryInfo {
    uint64_t smem_start; // physical start address of the memory
    uint32_t smem_len;   // its length in bytes
};

// 0 on success, -1 with errno set on failure.
int fb_get_screen_info(int fd, FbScreenInfo *info);
int fb_get_memory_info(int fd, FbMemoryInfo *info);
