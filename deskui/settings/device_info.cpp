/*
 * Forms short display texts from kernel files, statvfs, the wlan0 interface and the build date.
 * The text-forming functions work on data handed to them, while storageOf, wifiText and
 * readFirmwareVersion fetch theirs from the system; storageOf's result is meant to go through
 * storageText. Failures come back as fallback text or as a result not marked ok, not as errors, so
 * a caller can show what it gets. The one state kept is gFirmwareVersion, overwritten on each
 * read.
 */
#include "deskui/settings/device_info.h"

#include "common/logger.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <unistd.h>

std::string gFirmwareVersion;

namespace {
// statvfs answers for whichever file system holds the path, so a bare mount point reports the one
// beneath it; a total under 268435456 bytes is taken for that case.
constexpr uint64_t kSmallestCard = 256ull << 20;
const char kLinuxPrefix[] = "Linux version ";
const char kPreempt[] = "SMP PREEMPT";
const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The bytes as a terminated string, cut at the first NUL.
std::string asText(const char *data, size_t length)
{
    if (!data)
        return std::string();
    // strnlen stops at length, so bytes read from a file need no terminator of their own.
    return std::string(data, strnlen(data, length));
}
} // namespace

std::string memoryText(const char *meminfo, size_t length)
{
    std::string text = asText(meminfo, length);
    int kilobytes = 0;
    // %*s skips the label without being counted, so one converted number is success: "MemTotal:
    // 1024000 kB" gives 1024000.
    if (sscanf(text.c_str(), "%*s %d", &kilobytes) != 1 || kilobytes < 0)
        return "0M";
    char out[32];
    // 1024000 kB is 1000 MB, and (1000 + 32) / 32 * 32 gives 1024M; the integer division does the
    // rounding. An exact multiple also moves up a step, 992 to 1024M.
    snprintf(out, sizeof out, "%dM", ((kilobytes / 1024) + 32) / 32 * 32);
    return out;
}

std::string storageText(const StorageSpace &space)
{
    if (!space.ok)
        return "umounted";
    // Sizes in fragments: f_bsize is only the preferred I/O size and may
    // differ from the unit f_blocks counts in.
    uint64_t total = space.fragmentSize * space.blocks;
    if (total < kSmallestCard) {
        oprintf("totalspace %lld\n", static_cast<long long>(total));
        return "unmounted";
    }
    uint64_t freeBytes = space.fragmentSize * space.freeBlocks;
    // The numbers are unsigned, so free space above the total would wrap to a huge value; it
    // counts as nothing used.
    uint64_t used = freeBytes < total ? total - freeBytes : 0;
    char out[64];
    snprintf(out, sizeof out, "%lluG/%lluG", static_cast<unsigned long long>(used >> 30),
             static_cast<unsigned long long>(total >> 30));
    return out;
}

StorageSpace storageOf(const char *path)
{
    StorageSpace space;
    struct statvfs info;
    if (statvfs(path, &info) != 0) {
        oprintf("statvfs (%s) fail, error is %s", path, strerror(errno));
        return space;
    }
    space.ok = true;
    space.fragmentSize = info.f_frsize;
    space.blocks = info.f_blocks;
    space.freeBlocks = info.f_bfree;
    return space;
}

std::string linuxVersionText(const char *procVersion, size_t length)
{
    std::string text = asText(procVersion, length);
    const size_t prefix = sizeof kLinuxPrefix - 1;
    int major = 0, minor = 0, patch = 0;
    // Text no longer than the prefix leaves 0.0.0. sscanf keeps what it read before a mismatch, so
    // "5.4-rc1" after the prefix gives 5.4.0.
    if (text.size() > prefix)
        sscanf(text.c_str() + prefix, "%d.%d.%d", &major, &minor, &patch);
    char numbers[64];
    snprintf(numbers, sizeof numbers, "%d.%d.%d ", major, minor, patch);
    std::string out = numbers;
    size_t preempt = text.find(kPreempt);
    if (preempt != std::string::npos)
        out += text.substr(preempt + sizeof kPreempt - 1);
    size_t end = out.find_first_of("\t\n\r");
    if (end != std::string::npos)
        out.resize(end);
    return out;
}

std::string uiVersionText(const char *buildDate)
{
    int month = 0, day = 0, year = 0;
    char name[4] = "";
    // %d skips the padding blank of a one-digit day: "Mar  7 2024" gives 20240307. An unknown
    // month stays 00, and a null date gives 20000000.
    if (buildDate && sscanf(buildDate, "%3s %d %d", name, &day, &year) == 3) {
        for (int i = 0; i < 12; ++i)
            if (strcmp(name, kMonths[i]) == 0)
                month = i + 1;
    }
    char out[32];
    snprintf(out, sizeof out, "20%02d%02d%02d", year % 100, month, day);
    return out;
}

std::string cpuText(int currentMhz, int maximumMhz, bool withBattery, int batteryTenths)
{
    char out[64];
    if (withBattery)
        snprintf(out, sizeof out, "%d/%dMHz BAT:%.1f C", currentMhz, maximumMhz, batteryTenths / 10.0);
    else
        snprintf(out, sizeof out, "%d/%dMHz", currentMhz, maximumMhz);
    return out;
}

std::string wifiText()
{
    std::string address;
    std::string hardware = "---";
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        struct ifreq request;
        memset(&request, 0, sizeof request);
        strncpy(request.ifr_name, "wlan0", IFNAMSIZ - 1);
        if (ioctl(fd, SIOCGIFFLAGS, &request) < 0) {
            perror("SIOCGIFFLAGS");
        } else if (ioctl(fd, SIOCGIFHWADDR, &request) < 0) {
            perror("SIOCGIFHWADDR");
        } else {
            const unsigned char *mac = reinterpret_cast<const unsigned char *>(request.ifr_hwaddr.sa_data);
            char text[32];
            snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                     mac[5]);
            hardware = text;
            // Each ioctl answers in the same union of the request, so the hardware address had to
            // be turned into text before this call overwrites it.
            if (ioctl(fd, SIOCGIFADDR, &request) < 0) {
                perror("SIOCGIFADDR");
            } else {
                char ip[INET_ADDRSTRLEN] = "";
                const auto *in = reinterpret_cast<const struct sockaddr_in *>(&request.ifr_addr);
                if (inet_ntop(AF_INET, &in->sin_addr, ip, sizeof ip))
                    address = ip;
            }
        }
        close(fd);
    }
    return address + " [ " + hardware + " ]";
}

std::string readFirmwareVersion()
{
    char text[257] = "";
    FILE *fp = fopen("/etc/version", "re");
    if (fp) {
        size_t got = fread(text, 1, 256, fp);
        text[got] = '\0';
        fclose(fp);
    }
    gFirmwareVersion = asText(text, sizeof text);
    return gFirmwareVersion;
}
