// Host form of the input device queries. In the sandbox the input devices
// under /dev/input are FIFOs that carry the kernel's 24-byte events, and a
// FIFO cannot answer an ioctl: for a FIFO the answers are those of a virtual
// input device (the name from <state>/evdev/<file name>.name when a test put
// one there), a real character device is asked itself, and any other file
// fails as it would on the console.
#include "platform/evdev.h"
#include "platform/host_state.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <linux/input.h>
#include <string>
#include <sys/ioctl.h>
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
