// Device form of the input device queries: the kernel's event interface
// answers each one through an ioctl on the open device.
#include "platform/evdev.h"

#include <cerrno>
#include <linux/input.h>
#include <sys/ioctl.h>

namespace {
// The request encodes the buffer length in 14 bits; names are far shorter.
constexpr size_t kLongestText = 4096;

typedef unsigned long (*TextRequest)(size_t size);

int textQuery(int fd, TextRequest request, char *text, size_t size)
{
    if (!text || size == 0) {
        errno = EINVAL;
        return -1;
    }
    if (size > kLongestText)
        size = kLongestText;
    int n = ioctl(fd, request(size), text);
    if (n < 0)
        return -1;
    // The kernel counts the terminator it copied, unless the text was cut.
    text[static_cast<size_t>(n) < size ? n : size - 1] = '\0';
    return 0;
}

unsigned long nameRequest(size_t size) { return EVIOCGNAME(size); }
unsigned long physRequest(size_t size) { return EVIOCGPHYS(size); }
unsigned long uniqRequest(size_t size) { return EVIOCGUNIQ(size); }
} // namespace

int evdev_get_driver_version(int fd, int *version)
{
    return ioctl(fd, EVIOCGVERSION, version) < 0 ? -1 : 0;
}

int evdev_get_id(int fd, EvdevId *id)
{
    struct input_id raw;
    if (ioctl(fd, EVIOCGID, &raw) < 0)
        return -1;
    *id = EvdevId{raw.bustype, raw.vendor, raw.product, raw.version};
    return 0;
}

int evdev_get_name(int fd, char *text, size_t size)
{
    return textQuery(fd, nameRequest, text, size);
}

int evdev_get_phys(int fd, char *text, size_t size)
{
    return textQuery(fd, physRequest, text, size);
}

int evdev_get_uniq(int fd, char *text, size_t size)
{
    return textQuery(fd, uniqRequest, text, size);
}

int evdev_grab(int fd, bool exclusive)
{
    return ioctl(fd, EVIOCGRAB, exclusive ? 1 : 0) < 0 ? -1 : 0;
}

bool evdev_grabbed_by_other(int)
{
    return false;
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

bool evdev_is_gamepad(int fd)
{
    return gamepadByIoctl(fd);
}
