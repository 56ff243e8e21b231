#pragma once
// The texts of the device information page, each formed from what the
// system reports: memory, storage, versions, processor, network.
#include <cstddef>
#include <cstdint>
#include <string>

// The installed memory from /proc/meminfo's first line, rounded the way
// the maker's boxes state it: "%dM" of ((kB / 1024) + 32) / 32 * 32.
std::string memoryText(const char *meminfo, size_t length);

// A file system's size as statvfs gives it, or none (failed).
struct StorageSpace {
    bool ok = false;
    uint64_t fragmentSize = 0;
    uint64_t blocks = 0;
    uint64_t freeBlocks = 0;
};
// "used G/total G", "unmounted" below 256 MiB, "umounted" when failed.
std::string storageText(const StorageSpace &space);
StorageSpace storageOf(const char *path);

// The kernel release from /proc/version ("%d.%d.%d "), followed by what
// comes after "SMP PREEMPT" when it says so, up to the line end.
std::string linuxVersionText(const char *procVersion, size_t length);

// The build date of the program ("Mmm dd yyyy", as __DATE__) as "20yymmdd".
std::string uiVersionText(const char *buildDate);

// "%d/%dMHz", with " BAT:%.1f C" of the battery's tenths of a degree when
// the battery temperature feature is on.
std::string cpuText(int currentMhz, int maximumMhz, bool withBattery, int batteryTenths);

// "address [ hardware address ]" of wlan0: the address empty and the
// hardware address "---" as far as they could not be read.
std::string wifiText();

// The firmware version, the first 256 bytes of /etc/version (empty when
// missing); kept for the rest of the menu once read.
extern std::string gFirmwareVersion;
std::string readFirmwareVersion();
