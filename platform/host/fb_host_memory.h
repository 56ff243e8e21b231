#pragma once
#include <cstdint>

// In the sandbox /dev/fb0 is a plain file whose bytes are the frame buffer
// memory. The G2D stand-in addresses the same memory "physically", so both
// agree on where it starts; the address is made up, as any physical address
// would be to this process.
constexpr uint64_t kHostFbPhysicalStart = 0x48000000u;
constexpr uint32_t kHostFbWidth = 720;
constexpr uint32_t kHostFbHeight = 1280;
constexpr uint32_t kHostFbBytesPerPixel = 4;
#define HOST_FB_PATH "/dev/fb0"
