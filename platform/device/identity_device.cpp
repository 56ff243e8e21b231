// Device form of the identity data: the serial number the boot loader hands
// the kernel in the device tree.
#include "platform/identity.h"

#include <cstdio>

int platform_read_identity(char *text, size_t size)
{
    if (!text || size == 0)
        return -1;
    text[0] = '\0';
    FILE *fp = fopen("/proc/device-tree/serial-number", "re");
    if (!fp)
        return -1;
    size_t got = fread(text, 1, size - 1, fp);
    fclose(fp);
    text[got] = '\0';
    return static_cast<int>(got);
}
