// Host form of the setting slots: twenty ints in a file under /dev/shm mapped
// shared, so the programs of one sandbox see each other's writes as they do
// on the console.
#include "platform/varcell.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char kSlotFile[] = "/dev/shm/varcell_slots";
constexpr size_t kSlotBytes = sizeof(int) * kVarcellSlotCount;

bool validSlot(const ShmInfo *info, int key)
{
    return info && info->slots && key >= 0 && key < kVarcellSlotCount;
}
} // namespace

int InitKeyShm(ShmInfo *info)
{
    if (!info)
        return -1;
    if (info->slots)
        return 0;
    int fd = open(kSlotFile, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || (st.st_size < (off_t)kSlotBytes && ftruncate(fd, kSlotBytes) != 0)) {
        close(fd);
        return -1;
    }
    void *map = mmap(nullptr, kSlotBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        close(fd);
        return -1;
    }
    info->fd = fd;
    info->slots = static_cast<int *>(map);
    return 0;
}

int GetKeyShm(ShmInfo *info, int key)
{
    if (!validSlot(info, key))
        return 0;
    return __atomic_load_n(&info->slots[key], __ATOMIC_RELAXED);
}

int SetKeyShm(ShmInfo *info, int key, int value)
{
    if (!validSlot(info, key))
        return -1;
    __atomic_store_n(&info->slots[key], value, __ATOMIC_RELAXED);
    return 0;
}

int UninitKeyShm(ShmInfo *info)
{
    if (!info || !info->slots)
        return -1;
    munmap(info->slots, kSlotBytes);
    close(info->fd);
    info->slots = nullptr;
    info->fd = -1;
    return 0;
}
