// The texts of the device information page from what the system reports,
// and the page built from the sandbox's own files.
#include "deskui/settings/device_info.h"
#include "deskui/settings/device_serial.h"
#include "deskui/settings/setting_items.h"
#include "deskui/settings/settings_pages.h"
#include "sandbox_support.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {
// Checks the pure text functions with made-up system reports, then builds the whole page to see
// their results in its rows. The functions take raw text or numbers, so odd and broken reports can
// be tried without touching the system. The page test depends on the serial file, which it writes
// before the first build and removes before the second.
const char kSerialFile[] = "/var/lib/orvani-host/serial-number";

TEST(DeviceInfo, MemoryRoundsToTheStatedSize)
{
    struct Case {
        const char *meminfo;
        const char *shown;
    };
    // The size in MiB goes up to the next multiple of 32: 1017000 kB is 993 MiB and shows 1024M,
    // 2040000 kB is 1992 MiB and shows 2016M. Even 0 moves up to 32M, while a missing or negative
    // number gives 0M.
    const Case cases[] = {
        {"MemTotal:        1017000 kB\nMemFree: 1 kB\n", "1024M"},
        {"MemTotal: 2040000 kB\n", "2016M"},
        {"MemTotal: 0 kB\n", "32M"},
        {"MemTotal:\n", "0M"},
        {"", "0M"},
        {"MemTotal: -5 kB\n", "0M"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.meminfo);
        EXPECT_EQ(memoryText(c.meminfo, strlen(c.meminfo)), c.shown);
    }
}

TEST(DeviceInfo, StorageInWholeGibibytesOfFragments)
{
    const uint64_t GiB = 1ull << 30;
    struct Case {
        StorageSpace space;
        const char *shown;
    };
    // Each space holds a validity flag, the fragment size, the total and the free count, and the
    // text is used/total: 29 GiB with 20 free shows 9G/29G. Below 256 MiB the result is
    // "unmounted", at exactly 256 MiB it is 0G/0G. A space without valid data gives the
    // differently spelled "umounted". Parts of a GiB are dropped.
    const Case cases[] = {
        {{true, 4096, 29 * GiB / 4096, 20 * GiB / 4096}, "9G/29G"},
        // Fragments of 1 KiB counted in f_blocks: a wrong unit would give 116G.
        {{true, 1024, 29 * GiB / 1024, 29 * GiB / 1024}, "0G/29G"},
        {{true, 512, (256ull << 20) / 512 - 1, 0}, "unmounted"},
        {{true, 512, (256ull << 20) / 512, 0}, "0G/0G"},
        {{false, 0, 0, 0}, "umounted"},
        {{true, 4096, 3 * GiB / 4096 + 100, 0}, "3G/3G"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(storageText(c.space), c.shown);
    }
    EXPECT_EQ(storageText(storageOf("/no/such/folder")), "umounted");
}

TEST(DeviceInfo, KernelVersionFromProcVersion)
{
    struct Case {
        const char *text;
        const char *shown;
    };
    // The version ends at the first character that is neither digit nor dot, so "6.1.0-18-amd64"
    // gives 6.1.0. After one space follows whatever stands behind "PREEMPT", which explains the
    // double space in the first case and "_DYNAMIC" in the second. Without that word nothing
    // follows.
    const Case cases[] = {
        {"Linux version 4.9.191 (builder@host) (gcc 7) #3 SMP PREEMPT Tue Mar 1 10:00:00 CST 2022\n",
         "4.9.191  Tue Mar 1 10:00:00 CST 2022"},
        {"Linux version 6.1.0-18-amd64 (debian) #1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1\n",
         "6.1.0 _DYNAMIC Debian 6.1.76-1"},
        {"Linux version 5.10.1 (a) #1 SMP Fri\tJan\n", "5.10.1 "},
        {"Linux", "0.0.0 "},
        {"", "0.0.0 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(linuxVersionText(c.text, strlen(c.text)), c.shown);
    }
}

TEST(DeviceInfo, BuildDateAndProcessorTexts)
{
    EXPECT_EQ(uiVersionText("Dec 26 2026"), "20261226");
    EXPECT_EQ(uiVersionText("Mar  4 2031"), "20310304");
    // An unknown month name becomes 00 and the rest of the date is kept.
    EXPECT_EQ(uiVersionText("Foo  4 2031"), "20310004");
    EXPECT_EQ(cpuText(1200, 1800, false, 315), "1200/1800MHz");
    // The battery temperature arrives in tenths of a degree, 315 being 31.5, and shows only when
    // the flag is set.
    EXPECT_EQ(cpuText(1200, 1800, true, 315), "1200/1800MHz BAT:31.5 C");
}

TEST(DeviceInfo, SerialFromTheIdentityData)
{
    struct Case {
        // A std::string with an explicit length, because some cases contain NUL bytes that would
        // end a C string.
        std::string text;
        bool ok;
        const char *serial;
    };
    // The last ten hex digits count, in capitals, and shorter numbers are filled with zeros on the
    // left. NUL bytes after the line end are accepted, but one between digits is refused. The
    // literal "12\0" "34" is split so that the escape does not swallow the 34.
    const Case cases[] = {
        {"ab12345678", true, "AB12345678"},
        {"0123456789ABCDEF\n", true, "6789ABCDEF"},
        {std::string("1f\n\0\0", 5), true, "000000001F"},
        {"12 34", false, ""},
        {std::string("12\0" "34", 5), false, ""},
        {"\n", false, ""},
        {"xyz", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        DeviceSerial serial;
        EXPECT_EQ(parseSerialNumber(c.text.data(), c.text.size(), serial), c.ok);
        if (c.ok) {
            EXPECT_EQ(serialText(serial), c.serial);
        }
    }
}

std::string valueOf(SettingMenu &page, int row)
{
    auto *item = dynamic_cast<SettingItem *>(page.rowAt(row));
    // A row that is missing or of another type yields a text, so the comparison fails readably
    // instead of crashing the test.
    return item ? item->mValueText : "(no row)";
}

TEST(DeviceInfo, ThePageShowsWhatTheDeviceReports)
{
    sandbox::writeFile(kSerialFile, "c3a1b2c3d4\n");
    std::unique_ptr<SettingMenu> page(buildSettingsPage(17));
    EXPECT_EQ(valueOf(*page, 0), "Orvani Pivora");
    EXPECT_EQ(valueOf(*page, 1), "ZV6180");
    EXPECT_EQ(valueOf(*page, 2), "ZV6180C3A1B2C3D4");
    // The sandbox has no /etc/version.
    EXPECT_EQ(valueOf(*page, 3), "");
    EXPECT_EQ(gFirmwareVersion, "");
    // Only the form is checked: eight characters beginning with 20, as in uiVersionText()'s
    // 20261226.
    EXPECT_EQ(valueOf(*page, 4).size(), 8u);
    EXPECT_EQ(valueOf(*page, 4).substr(0, 2), "20");
    std::string kernel = sandbox::readFile("/proc/version");
    EXPECT_EQ(valueOf(*page, 5), linuxVersionText(kernel.data(), kernel.size()));
    // Without a wlan0 in the sandbox's network namespace.
    EXPECT_EQ(valueOf(*page, 9), " [ --- ]");

    sandbox::removeFile(kSerialFile);
    // The page is built anew because the rows should reflect the missing file: the serial then
    // falls back to ten zeros behind the model name.
    page.reset(buildSettingsPage(17));
    EXPECT_EQ(valueOf(*page, 2), "ZV61800000000000");
}
} // namespace
