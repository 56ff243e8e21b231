// Device form of the display driver requests: the driver on /dev/disp takes
// every request with the address of the four-word argument block, and answers
// the brightness query through the request's result.
#include "platform/disp.h"

#include <cerrno>
#include <sys/ioctl.h>

int disp_request(int fd, unsigned long request, uint64_t args[4])
{
    if (!args) {
        errno = EINVAL;
        return -1;
    }
    return ioctl(fd, request, args);
}
