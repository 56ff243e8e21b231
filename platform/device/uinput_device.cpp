// Device form of the virtual input devices: the kernel's uinput requests.
#include "platform/uinput.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

int uinput_open()
{
    return open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}

// The type is the ioctl request itself, such as UI_SET_KEYBIT, and code its value. The kernel
// takes these only before uinput_create.
int uinput_enable(int fd, unsigned long type, int code)
{
    return ioctl(fd, type, code) < 0 ? -1 : 0;
}

int uinput_setup_device(int fd, const struct uinput_setup *setup)
{
    return ioctl(fd, UI_DEV_SETUP, setup) < 0 ? -1 : 0;
}

int uinput_setup_axis(int fd, const struct uinput_abs_setup *axis)
{
    return ioctl(fd, UI_ABS_SETUP, axis) < 0 ? -1 : 0;
}

int uinput_create(int fd)
{
    return ioctl(fd, UI_DEV_CREATE) < 0 ? -1 : 0;
}

int uinput_write_events(int fd, const struct input_event *events, size_t count)
{
    // The result counts bytes, not events: two events of 24 bytes return 48.
    return static_cast<int>(write(fd, events, count * sizeof *events));
}

int uinput_close(int fd)
{
    // The result is ignored so that a descriptor whose device was never created is closed too.
    ioctl(fd, UI_DEV_DESTROY);
    return close(fd);
}
