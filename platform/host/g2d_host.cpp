// Host form of the G2D rotating copy. No engine is there to do the work, so
// the processor does exactly what the engine would: the "physical" addresses
// are offsets into the sandbox's frame buffer file (see fb_host_memory.h),
// which this form maps shared, so the program that mapped /dev/fb0 sees the
// result in its own mapping.
#include "platform/g2d.h"
#include "fb_host_memory.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::mutex gMemoryMutex;
uint8_t *gMemory = nullptr;
size_t gMemorySize = 0;

// The frame buffer file mapped whole; mapped again when its size changed.
bool mapMemory()
{
    int fd = open(HOST_FB_PATH, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        close(fd);
        errno = ENODEV;
        return false;
    }
    if (gMemory && gMemorySize == size_t(st.st_size)) {
        close(fd);
        return true;
    }
    if (gMemory)
        munmap(gMemory, gMemorySize);
    void *memory = mmap(nullptr, size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (memory == MAP_FAILED) {
        gMemory = nullptr;
        gMemorySize = 0;
        return false;
    }
    gMemory = static_cast<uint8_t *>(memory);
    gMemorySize = size_t(st.st_size);
    return true;
}

// The mapped bytes of a physical range, or null when it leaves the memory.
uint8_t *physicalRange(uint64_t address, uint64_t length)
{
    if (address < kHostFbPhysicalStart)
        return nullptr;
    uint64_t offset = address - kHostFbPhysicalStart;
    if (offset > gMemorySize || length > gMemorySize - offset)
        return nullptr;
    return gMemory + offset;
}

// Walks the image in square tiles so that both the rows read and the
// columns written stay in the cache.
void rotate270(const uint32_t *source, uint32_t *target, uint32_t width, uint32_t height)
{
    constexpr uint32_t kTile = 32;
    for (uint32_t ty = 0; ty < height; ty += kTile) {
        uint32_t yEnd = ty + kTile < height ? ty + kTile : height;
        for (uint32_t tx = 0; tx < width; tx += kTile) {
            uint32_t xEnd = tx + kTile < width ? tx + kTile : width;
            for (uint32_t x = tx; x < xEnd; ++x) {
                uint32_t *column = target + size_t(width - 1 - x) * height;
                for (uint32_t y = ty; y < yEnd; ++y)
                    column[y] = source[size_t(y) * width + x];
            }
        }
    }
}
} // namespace

int g2d_rotate270_copy(int fd, const G2dRotateCopy *copy)
{
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    if (!copy || copy->width == 0 || copy->height == 0) {
        errno = EINVAL;
        return -1;
    }
    std::lock_guard<std::mutex> lock(gMemoryMutex);
    if (!mapMemory())
        return -1;
    uint64_t bytes = uint64_t(copy->width) * copy->height * 4;
    uint8_t *source = physicalRange(copy->source, bytes);
    uint8_t *target = physicalRange(copy->target, bytes);
    // The engine reads and writes in one pass: overlapping images are no copy.
    if (!source || !target || (source < target + bytes && target < source + bytes)) {
        errno = EFAULT;
        return -1;
    }
    rotate270(reinterpret_cast<const uint32_t *>(source), reinterpret_cast<uint32_t *>(target), copy->width,
              copy->height);
    return 0;
}
