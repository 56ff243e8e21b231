/*
 * Sets up GPIO lines by writing their sysfs attributes and reads the switch by opening its value
 * file afresh on each call. The lines must be prepared first, since the switch's file exists only
 * once its line is exported.
 */
#include "gpio_lines.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
const char kSwitchValue[] = "/sys/class/gpio/gpio243/value";

// The same bytes "echo" would write, without a shell per line; as with the
// shell, a line the kernel refuses is not examined.
void writeAttribute(const char *path, const char *text, size_t length)
{
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ssize_t written = write(fd, text, length);
    (void)written;
    close(fd);
}

void exportLine(const char *number, const char *direction, bool high)
{
    char path[64];
    char text[8];
    int n = snprintf(text, sizeof text, "%s\n", number);
    // The export comes first because it makes the gpio directory that the next two paths lie in.
    writeAttribute("/sys/class/gpio/export", text, static_cast<size_t>(n));
    snprintf(path, sizeof path, "/sys/class/gpio/gpio%s/direction", number);
    writeAttribute(path, direction, strlen(direction));
    // Direction "out" starts a line low, so the high level is written after it.
    if (high) {
        snprintf(path, sizeof path, "/sys/class/gpio/gpio%s/value", number);
        writeAttribute(path, "1", 1);
    }
}

bool sReportedUnreadable = false;
} // namespace

void gpio_prepare_lines()
{
    exportLine("110", "out", true);
    exportLine("114", "out", true);
    exportLine("243", "in", false);
}

int gpio_read_switch()
{
    int fd = open(kSwitchValue, O_RDONLY | O_CLOEXEC);
    char text[5] = {};
    ssize_t n = fd >= 0 ? read(fd, text, 4) : -1;
    if (fd >= 0)
        close(fd);
    char *end = nullptr;
    // At most 4 of the 5 zeroed bytes are filled, so the text stays terminated. "1\n" gives 1;
    // text without a leading number leaves end at text and counts as unreadable.
    long value = n > 0 ? strtol(text, &end, 10) : 0;
    if (n <= 0 || end == text) {
        // Said once per outage rather than every second.
        if (!sReportedUnreadable)
            printf("Cannot open file: %s\n", kSwitchValue);
        sReportedUnreadable = true;
        return -1;
    }
    sReportedUnreadable = false;
    return static_cast<int>(value);
}
