// Device form of the serial ports: plain terminal calls on the UART driver.
#include "platform/serial.h"

#include <fcntl.h>
#include <unistd.h>

int serial_open(const char *path, int flags)
{
    return open(path, flags);
}

int serial_get_attributes(int fd, struct termios *attributes)
{
    return tcgetattr(fd, attributes);
}

int serial_flush_and_apply(int fd, const struct termios *attributes)
{
    tcflush(fd, TCIFLUSH);
    return tcsetattr(fd, TCSANOW, attributes);
}

ssize_t serial_read(int fd, void *buffer, size_t size)
{
    return read(fd, buffer, size);
}

int serial_close(int fd)
{
    return close(fd);
}
