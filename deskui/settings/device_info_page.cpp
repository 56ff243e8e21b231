// The device information page: what the device is and what it has, read
// once when the page is built.
#include "common/file_helpers.h"
#include "common/settings_store.h"
#include "deskui/settings/device_info.h"
#include "deskui/settings/device_serial.h"
#include "deskui/settings/settings_pages.h"
#include "deskui/shell/device_utils.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
enum Label {
    kStrMode = 59,
    kStrSerial = 60,
    kStrVersion = 61,
    kStrCpu = 62,
    kStrMemory = 64,
    kStrSdCard = 66,
    kStrWifi = 111,
    kStrModelNumber = 149,
    kStrLinuxVersion = 160,
    kStrUiVersion = 169,
};

const char kProductName[] = "Orvani Pivora";
const char kModelNumber[] = "ZV6180";

// At most size bytes of a file's start; empty when it cannot be read.
std::string fileStart(const char *path, size_t size)
{
    std::string text(size, '\0');
    FILE *fp = fopen(path, "re");
    if (!fp)
        return std::string();
    size_t got = fread(&text[0], 1, size, fp);
    fclose(fp);
    text.resize(got);
    return text;
}

int batteryTenths()
{
    std::string text = fileStart("/sys/class/power_supply/axp2202-battery/temp", 31);
    return atoi(text.c_str());
}
} // namespace

SettingMenu *buildDeviceInfoPage()
{
    auto *page = new SettingMenu();
    page->insertSettingItem(kStrMode, kProductName);
    page->insertSettingItem(kStrModelNumber, kModelNumber);
    page->insertSettingItem(kStrSerial, (std::string(kModelNumber) + serialText(readDeviceSerial())).c_str());
    page->insertSettingItem(kStrVersion, readFirmwareVersion().c_str());
    page->insertSettingItem(kStrUiVersion, uiVersionText(__DATE__).c_str());
    std::string kernel = fileStart("/proc/version", 512);
    page->insertSettingItem(kStrLinuxVersion, linuxVersionText(kernel.data(), kernel.size()).c_str());
    page->insertSettingItem(kStrCpu, cpuText(static_cast<int>(getCpuSpeed()), static_cast<int>(getCpuMaxSpeed()),
                                             getFeatureBatTemp() != 0, getFeatureBatTemp() ? batteryTenths() : 0)
                                         .c_str());
    // Only the first line counts; a short read of the virtual file is enough.
    std::string meminfo = fileStart("/proc/meminfo", 128);
    page->insertSettingItem(kStrMemory, meminfo.empty() ? "0M" : memoryText(meminfo.data(), meminfo.size()).c_str());
    page->insertSettingItem(kStrSdCard, storageText(storageOf("/mnt/SDCARD")).c_str());
    page->insertSettingItem(kStrWifi, wifiText().c_str());
    return page;
}
