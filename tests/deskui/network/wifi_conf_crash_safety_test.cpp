// The Wi-Fi configuration under kill -9: the hotspot page rewrites
// hostapd.conf and the factory reset wpa_supplicant.conf while hostapd or
// the supplicant may read them, and both hold passphrases, so a kill must
// leave the old file or the new one whole, and the next start removes
// every temporary copy the kill left.
#include "common/file_helpers.h"
#include "deskui/network/hotspot_conf.h"
#include "deskui/network/model/wifi_conf_leftovers.h"
#include "deskui/network/model/wifi_modes.h"
#include "kill_during_saves.h"
#include "sandbox_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
const std::string kHostapdBase = "interface=wlan0\nssid=Start\nwpa_passphrase=orvani123\nwpa=3\n";

std::string hostapdWithName(long n)
{
    if (n == 0)
        return kHostapdBase;
    return "interface=wlan0\nssid=Net-" + std::to_string(n) + "\nwpa_passphrase=orvani123\nwpa=3\n";
}

std::string supplicantConf(long n)
{
    return "ctrl_interface=/etc/wifi/sockets\nupdate_config=1\n# copy " + std::to_string(n) + "\n";
}
} // namespace

TEST(WifiConfCrashSafety, HotspotNameSavesLeaveTheOldOrTheNewFile)
{
    sandbox::writeFile(kHostapdConf, kHostapdBase);
    chmod(kHostapdConf, kHotspotConfMode);
    sandbox::KillDuringSaves run;
    run.path = kHostapdConf;
    run.save = [](long n) { saveHotspotValue(kHostapdConf, "ssid", "Net-" + std::to_string(n)); };
    run.contentOf = hostapdWithName;
    run.startUpCleanup = [] { removeLeftoverWifiSaves(); };
    run.kills = 300;
    sandbox::expectSoundAfterKills("hostapd.conf", run);
    struct stat st;
    ASSERT_EQ(stat(kHostapdConf, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, kHotspotConfMode);
}

TEST(WifiConfCrashSafety, SupplicantConfCopiesLeaveTheOldOrTheNewFile)
{
    sandbox::removeFile(kWpaSupplicantConf);
    sandbox::KillDuringSaves run;
    run.path = kWpaSupplicantConf;
    run.save = [](long n) {
        std::string text = supplicantConf(n);
        writeFileAtomic(kWpaSupplicantConf, text.data(), text.size(), false);
    };
    run.contentOf = [](long n) { return n == 0 ? std::string() : supplicantConf(n); };
    run.startUpCleanup = [] { removeLeftoverWifiSaves(); };
    run.kills = 300;
    sandbox::expectSoundAfterKills("wpa_supplicant.conf", run);
}

// The copies that saves left under their former name ("hostapd.conf." and
// six letters or digits) go too; other files beside it stay.
TEST(WifiConfLeftovers, FormerTemporariesOfTheHotspotFileGo)
{
    sandbox::writeFile(kHostapdConf, kHostapdBase);
    const std::string gone[] = {"/etc/wifi/hostapd.conf.Ab12Cd", "/etc/wifi/hostapd.conf.x9Y8z7",
                                "/etc/wifi/hostapd.conf.tmp-Qw3rTy", "/etc/wifi/wpa_supplicant.conf.tmp-a1b2c3"};
    // A word of one case is a name somebody gave, not one mkstemp made.
    const std::string kept[] = {"/etc/wifi/hostapd.conf.bak",     "/etc/wifi/hostapd.conf.backup",
                                "/etc/wifi/hostapd.conf.BACKUP",  "/etc/wifi/hostapd.conf.Ab12C!",
                                "/etc/wifi/hostapd.conf.Ab12Cde", "/etc/wifi/udhcpd.conf.Ab12Cd"};
    for (const std::string &path : gone)
        sandbox::writeFile(path, "wpa_passphrase=secret\n");
    for (const std::string &path : kept)
        sandbox::writeFile(path, "kept\n");
    EXPECT_EQ(removeLeftoverWifiSaves(), 4);
    for (const std::string &path : gone)
        EXPECT_FALSE(sandbox::fileExists(path)) << path;
    for (const std::string &path : kept) {
        EXPECT_TRUE(sandbox::fileExists(path)) << path;
        sandbox::removeFile(path);
    }
    EXPECT_EQ(sandbox::readFile(kHostapdConf), kHostapdBase);
}
