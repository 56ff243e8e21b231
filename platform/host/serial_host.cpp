// Host form of the serial ports. In the sandbox a port such as /dev/ttyS3 is
// a link to a pseudo-terminal whose other side a test or the demo writes
// frames into; a pseudo-terminal takes the same terminal calls as a UART, so
// they are made for real, and each set-up is also written down (the port's
// name, its speed and character format) where a test can read it.
#include "platform/serial.h"
#include "platform/host_state.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <cstdint>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct HostPort {
    std::string name;
    uint64_t *counters = nullptr;  // reads, bytes: mapped from the .reads file
};

std::mutex gPortsMutex;
std::map<int, HostPort> gPorts;
constexpr size_t kCountersSize = 2 * sizeof(uint64_t);
// The counters by descriptor, for reads from two threads without a lock.
constexpr int kMostDescriptors = 1024;
std::atomic<uint64_t *> gCountersByFd[kMostDescriptors];

// The counters live in a mapped file, so counting costs no system call.
uint64_t *mapCounters(const std::string &name)
{
    mkdir(PLATFORM_HOST_STATE_DIR "/serial", 0755);
    std::string path = std::string(PLATFORM_HOST_STATE_DIR "/serial/") + name + ".reads";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    void *map = MAP_FAILED;
    if (ftruncate(fd, kCountersSize) == 0)
        map = mmap(nullptr, kCountersSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return map == MAP_FAILED ? nullptr : static_cast<uint64_t *>(map);
}

const char *speedText(speed_t speed)
{
    switch (speed) {
    case B115200: return "115200";
    case B57600: return "57600";
    case B38400: return "38400";
    case B19200: return "19200";
    case B9600: return "9600";
    case B4800: return "4800";
    case B2400: return "2400";
    case B1200: return "1200";
    case B300: return "300";
    case B0: return "0";
    default: return "other";
    }
}

int dataBits(tcflag_t cflag)
{
    switch (cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
    }
}

char parityLetter(tcflag_t cflag)
{
    if (!(cflag & PARENB))
        return 'N';
    return (cflag & PARODD) ? 'O' : 'E';
}

bool isRaw(const struct termios &t)
{
    return !(t.c_lflag & (ICANON | ECHO | ECHOE | ISIG)) && !(t.c_oflag & OPOST) &&
           !(t.c_iflag & (IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON));
}

void recordSetup(int fd, const struct termios &applied)
{
    std::string name;
    {
        std::lock_guard<std::mutex> lock(gPortsMutex);
        auto it = gPorts.find(fd);
        name = it != gPorts.end() ? it->second.name : "fd" + std::to_string(fd);
    }
    mkdir(PLATFORM_HOST_STATE_DIR "/serial", 0755);
    std::string path = std::string(PLATFORM_HOST_STATE_DIR "/serial/") + name + ".setup";
    FILE *fp = fopen(path.c_str(), "ae");
    if (!fp)
        return;
    fprintf(fp, "speed=%s format=%d%c%d rtscts=%s receiver=%s raw=%s input_parity_check=%s vmin=%d vtime=%d\n",
            speedText(cfgetispeed(&applied)), dataBits(applied.c_cflag), parityLetter(applied.c_cflag),
            (applied.c_cflag & CSTOPB) ? 2 : 1, (applied.c_cflag & CRTSCTS) ? "on" : "off",
            (applied.c_cflag & CREAD) ? "on" : "off", isRaw(applied) ? "yes" : "no",
            (applied.c_iflag & INPCK) ? "on" : "off", applied.c_cc[VMIN], applied.c_cc[VTIME]);
    fclose(fp);
}
} // namespace

int serial_open(const char *path, int flags)
{
    int fd = open(path, flags);
    if (fd >= 0) {
        const char *slash = strrchr(path, '/');
        HostPort port;
        port.name = slash ? slash + 1 : path;
        port.counters = mapCounters(port.name);
        std::lock_guard<std::mutex> lock(gPortsMutex);
        HostPort &old = gPorts[fd];
        if (old.counters)
            munmap(old.counters, kCountersSize);
        old = port;
        if (fd < kMostDescriptors)
            gCountersByFd[fd].store(port.counters);
    }
    return fd;
}

int serial_get_attributes(int fd, struct termios *attributes)
{
    return tcgetattr(fd, attributes);
}

int serial_flush_and_apply(int fd, const struct termios *attributes)
{
    tcflush(fd, TCIFLUSH);
    if (tcsetattr(fd, TCSANOW, attributes) != 0)
        return -1;
    // What was asked: a pseudo-terminal keeps the speed and the modes but
    // drops the character format, which a UART would take.
    recordSetup(fd, *attributes);
    return 0;
}

ssize_t serial_read(int fd, void *buffer, size_t size)
{
    ssize_t n = read(fd, buffer, size);
    if (n > 0) {
        uint64_t *counters = fd < kMostDescriptors ? gCountersByFd[fd].load() : nullptr;
        if (counters) {
            // Bytes first: a reader that sees the read counted sees its bytes.
            __atomic_add_fetch(&counters[1], static_cast<uint64_t>(n), __ATOMIC_RELEASE);
            __atomic_add_fetch(&counters[0], 1, __ATOMIC_RELEASE);
        }
    }
    return n;
}

int serial_close(int fd)
{
    {
        std::lock_guard<std::mutex> lock(gPortsMutex);
        auto it = gPorts.find(fd);
        if (it != gPorts.end()) {
            if (fd < kMostDescriptors)
                gCountersByFd[fd].store(nullptr);
            if (it->second.counters)
                munmap(it->second.counters, kCountersSize);
            gPorts.erase(it);
        }
    }
    return close(fd);
}
