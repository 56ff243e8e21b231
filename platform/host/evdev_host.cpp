// Host form of the input device queries. In the sandbox the input devices
// under /dev/input are FIFOs that carry the kernel's 24-byte events, and a
// FIFO cannot answer an ioctl: for a FIFO the answers are those of a virtual
// input device (the name from <state>/evdev/<file name>.name when a test put
// one there), a real character device is asked itself, and any other file
// fails as it would on the console.
//
// A FIFO cannot be grabbed either: its grab is the file
// <state>/evdev/<file name>.grab holding the holder's process id, which other
// readers of the FIFO look at (evdev_grabbed_by_other) to leave its events to
// the holder, as the kernel does for a grabbed device.
#include "platform/evdev.h"
#include "platform/host_state.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <linux/input.h>
#include <string>
#include <sys/ioctl.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kDriverVersion = 0x010001;
constexpr uint16_t kBusVirtual = 0x06;

enum class Kind { Fifo, CharDevice, Other };

Kind kindOf(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return Kind::Other;
    if (S_ISFIFO(st.st_mode))
        return Kind::Fifo;
    if (S_ISCHR(st.st_mode))
        return Kind::CharDevice;
    return Kind::Other;
}

// The file name the descriptor was opened under, empty when unknown.
std::string baseNameOf(int fd)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return std::string();
    path[n] = '\0';
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void copyText(char *text, size_t size, const std::string &value)
{
    if (size == 0)
        return;
    size_t n = value.size() < size - 1 ? value.size() : size - 1;
    memcpy(text, value.data(), n);
    text[n] = '\0';
}

int fifoName(int fd, char *text, size_t size)
{
    std::string base = baseNameOf(fd);
    std::string name = "orvani host input " + base;
    std::string file = std::string(PLATFORM_HOST_STATE_DIR "/evdev/") + base + ".name";
    if (FILE *fp = fopen(file.c_str(), "re")) {
        char line[256];
        if (fgets(line, sizeof line, fp)) {
            line[strcspn(line, "\r\n")] = '\0';
            name = line;
        }
        fclose(fp);
    }
    copyText(text, size, name);
    return 0;
}

int deviceText(int fd, unsigned long request, char *text, size_t size)
{
    if (size == 0) {
        errno = EINVAL;
        return -1;
    }
    int n = ioctl(fd, request, text);
    if (n < 0)
        return -1;
    text[static_cast<size_t>(n) < size ? n : size - 1] = '\0';
    return 0;
}

int notAnInputDevice()
{
    errno = ENOTTY;
    return -1;
}
} // namespace

int evdev_get_driver_version(int fd, int *version)
{
    switch (kindOf(fd)) {
    case Kind::Fifo:
        *version = kDriverVersion;
        return 0;
    case Kind::CharDevice:
        return ioctl(fd, EVIOCGVERSION, version) < 0 ? -1 : 0;
    default:
        return notAnInputDevice();
    }
}

int evdev_get_id(int fd, EvdevId *id)
{
    switch (kindOf(fd)) {
    case Kind::Fifo:
        *id = EvdevId{kBusVirtual, 0, 0, 1};
        return 0;
    case Kind::CharDevice: {
        struct input_id raw;
        if (ioctl(fd, EVIOCGID, &raw) < 0)
            return -1;
        *id = EvdevId{raw.bustype, raw.vendor, raw.product, raw.version};
        return 0;
    }
    default:
        return notAnInputDevice();
    }
}

int evdev_get_name(int fd, char *text, size_t size)
{
    switch (kindOf(fd)) {
    case Kind::Fifo:
        return fifoName(fd, text, size);
    case Kind::CharDevice:
        return deviceText(fd, EVIOCGNAME(size), text, size);
    default:
        return notAnInputDevice();
    }
}

// A virtual device has neither a physical path nor a unique id.
int evdev_get_phys(int fd, char *text, size_t size)
{
    switch (kindOf(fd)) {
    case Kind::Fifo:
        errno = ENOENT;
        return -1;
    case Kind::CharDevice:
        return deviceText(fd, EVIOCGPHYS(size), text, size);
    default:
        return notAnInputDevice();
    }
}

int evdev_get_uniq(int fd, char *text, size_t size)
{
    switch (kindOf(fd)) {
    case Kind::Fifo:
        errno = ENOENT;
        return -1;
    case Kind::CharDevice:
        return deviceText(fd, EVIOCGUNIQ(size), text, size);
    default:
        return notAnInputDevice();
    }
}

namespace {
std::string grabFile(int fd)
{
    return std::string(PLATFORM_HOST_STATE_DIR "/evdev/") + baseNameOf(fd) + ".grab";
}

// The process holding a FIFO's grab, 0 when none (or when it has ended).
pid_t grabHolder(int fd)
{
    FILE *fp = fopen(grabFile(fd).c_str(), "re");
    if (!fp)
        return 0;
    long pid = 0;
    if (fscanf(fp, "%ld", &pid) != 1)
        pid = 0;
    fclose(fp);
    if (pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        pid = 0;
    return pid_t(pid);
}
} // namespace

int evdev_grab(int fd, bool exclusive)
{
    switch (kindOf(fd)) {
    case Kind::Fifo: {
        pid_t holder = grabHolder(fd);
        if (holder != 0 && holder != getpid()) {
            errno = EBUSY;
            return -1;
        }
        std::string file = grabFile(fd);
        if (!exclusive) {
            if (holder == 0) {
                errno = EINVAL;
                return -1;
            }
            return unlink(file.c_str());
        }
        mkdir(PLATFORM_HOST_STATE_DIR "/evdev", 0755);
        FILE *fp = fopen(file.c_str(), "we");
        if (!fp)
            return -1;
        fprintf(fp, "%d\n", int(getpid()));
        return fclose(fp) == 0 ? 0 : -1;
    }
    case Kind::CharDevice:
        return ioctl(fd, EVIOCGRAB, exclusive ? 1 : 0) < 0 ? -1 : 0;
    default:
        return notAnInputDevice();
    }
}

bool evdev_grabbed_by_other(int fd)
{
    if (kindOf(fd) != Kind::Fifo)
        return false;
    pid_t holder = grabHolder(fd);
    return holder != 0 && holder != getpid();
}

namespace {
bool testBit(const unsigned long *bits, unsigned bit)
{
    const unsigned width = sizeof(unsigned long) * 8;
    return (bits[bit / width] >> (bit % width)) & 1;
}
} // namespace

static bool gamepadByIoctl(int fd)
{
    unsigned long keys[(KEY_MAX + 1) / (sizeof(unsigned long) * 8) + 1] = {};
    unsigned long axes[(ABS_MAX + 1) / (sizeof(unsigned long) * 8) + 1] = {};
    if (ioctl(fd, EVIOCGBIT(EV_KEY, sizeof keys), keys) >= 0)
        for (unsigned code = BTN_SOUTH; code <= BTN_THUMBR; ++code)
            if (testBit(keys, code))
                return true;
    return ioctl(fd, EVIOCGBIT(EV_ABS, sizeof axes), axes) >= 0 && testBit(axes, ABS_HAT0X);
}

// A FIFO stands in for the gamepad (the stick daemon's virtual pad or a
// test's), unless <state>/evdev/<file name>.keys says it is only keys.
bool evdev_is_gamepad(int fd)
{
    switch (kindOf(fd)) {
    case Kind::Fifo: {
        std::string file = std::string(PLATFORM_HOST_STATE_DIR "/evdev/") + baseNameOf(fd) + ".keys";
        return access(file.c_str(), F_OK) != 0;
    }
    case Kind::CharDevice:
        return gamepadByIoctl(fd);
    default:
        return false;
    }
}
