// The hotspot's name and passphrase in hostapd's file: what a save leaves
// in the file, and the file's mode.
#include "deskui/network/hotspot_conf.h"
#include "sandbox_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// Runs a table of saves through saveHotspotValue and compares the result code, the complete file
// text and, after a change, the permissions; a second test covers lookups with getkeyvalue. Both
// work on one file at a fixed path, which is rebuilt for each row, so rows do not depend on one
// another.
const char kFile[] = "/etc/wifi/hostapd.conf";
// Five of these lines concern security, from the passphrase to rsn_pairwise. Removing the
// passphrase has to take out those five and leave the other three.
const char kProtected[] = "interface=wlan0\nssid=ORVANI-AP\nchannel=6\nwpa_passphrase=12345678\nwpa=3\n"
                          "wpa_key_mgmt=WPA-PSK\nwpa_pairwise=TKIP\nrsn_pairwise=CCMP\n";

unsigned modeOf(const char *path)
{
    // A failed stat gives 0, which cannot pass for the expected 0600.
    struct stat st;
    return stat(path, &st) == 0 ? st.st_mode & 0777 : 0;
}
} // namespace

TEST(HotspotConf, SavesOfANameOrAPassphrase)
{
    // Blank text depends on the key: a name stays as it was, while a passphrase of three blanks
    // opens the access point. Security lines already present are corrected in place without adding
    // missing ones; the full five are appended when there was no passphrase line. Lengths of 7 and
    // 64 lie just outside the 8 to 63 characters WPA allows.
    const struct {
        const char *name;
        const char *before; // null: no file
        const char *key;
        std::string text;
        HotspotSave result;
        const char *after;
    } cases[] = {
        {"a new name", kProtected, "ssid", "my net", HOTSPOT_NAME_SAVED,
         "interface=wlan0\nssid=my net\nchannel=6\nwpa_passphrase=12345678\nwpa=3\n"
         "wpa_key_mgmt=WPA-PSK\nwpa_pairwise=TKIP\nrsn_pairwise=CCMP\n"},
        {"a bare ssid= line", "interface=wlan0\nssid=\n", "ssid", "orvani", HOTSPOT_NAME_SAVED,
         "interface=wlan0\nssid=orvani\n"},
        {"no name line: appended", "interface=wlan0", "ssid", "orvani", HOTSPOT_NAME_SAVED,
         "interface=wlan0\nssid=orvani\n"},
        {"no file: made", nullptr, "ssid", "orvani", HOTSPOT_NAME_SAVED, "ssid=orvani\n"},
        {"a blank name", kProtected, "ssid", "   ", HOTSPOT_UNCHANGED, kProtected},
        {"an empty name", kProtected, "ssid", "", HOTSPOT_UNCHANGED, kProtected},
        {"a name over 32 bytes", kProtected, "ssid", std::string(33, 'n'), HOTSPOT_UNCHANGED, kProtected},
        {"a name with a line break", kProtected, "ssid", "a\nwpa=0", HOTSPOT_UNCHANGED, kProtected},
        {"a new passphrase", kProtected, "wpa_passphrase", "letmein42", HOTSPOT_PSK_SAVED,
         "interface=wlan0\nssid=ORVANI-AP\nchannel=6\nwpa_passphrase=letmein42\nwpa=3\n"
         "wpa_key_mgmt=WPA-PSK\nwpa_pairwise=TKIP\nrsn_pairwise=CCMP\n"},
        {"security lines set again", "ssid=a\nwpa_passphrase=12345678\nwpa=1\nwpa_key_mgmt=NONE\n", "wpa_passphrase",
         "letmein42", HOTSPOT_PSK_SAVED, "ssid=a\nwpa_passphrase=letmein42\nwpa=3\nwpa_key_mgmt=WPA-PSK\n"},
        {"an open access point gets the five lines", "interface=wlan0\nssid=open\n", "wpa_passphrase",
         "letmein42", HOTSPOT_PSK_SAVED,
         "interface=wlan0\nssid=open\nwpa_passphrase=letmein42\nwpa=3\nwpa_key_mgmt=WPA-PSK\n"
         "wpa_pairwise=TKIP\nrsn_pairwise=CCMP\n"},
        {"three blanks: open", kProtected, "wpa_passphrase", "   ", HOTSPOT_PSK_REMOVED,
         "interface=wlan0\nssid=ORVANI-AP\nchannel=6\n"},
        {"seven characters", kProtected, "wpa_passphrase", "1234567", HOTSPOT_UNCHANGED, kProtected},
        {"64 characters", kProtected, "wpa_passphrase", std::string(64, 'p'), HOTSPOT_UNCHANGED, kProtected},
        {"not ASCII", kProtected, "wpa_passphrase", "caf\xc3\xa9 latte", HOTSPOT_UNCHANGED, kProtected},
        {"another key", kProtected, "channel", "11", HOTSPOT_UNCHANGED, kProtected},
    };
    for (const auto &c : cases) {
        // Removed even when rewritten below, so the mode left by the previous row does not carry
        // over.
        sandbox::removeFile(kFile);
        if (c.before) {
            sandbox::writeFile(kFile, c.before);
            // Starting from a wider mode shows that the 0600 below comes from the save.
            chmod(kFile, 0644);
        }
        EXPECT_EQ(saveHotspotValue(kFile, c.key, c.text), c.result) << c.name;
        EXPECT_EQ(sandbox::fileExists(kFile) ? sandbox::readFile(kFile) : "", c.after) << c.name;
        if (c.result != HOTSPOT_UNCHANGED) {
            // The passphrase is stored as plain text, so the file is readable by its owner alone,
            // after saving a name too.
            EXPECT_EQ(modeOf(kFile), 0600u) << c.name;
        }
    }
}

TEST(HotspotConf, ValuesAreReadWordByWord)
{
    sandbox::writeFile(kFile, "interface=wlan0\nssid=my net\n  wpa_passphrase=secret99 \nssid2=x\n");
    // A value ends at its first blank, so "my net" gives "my"; blanks around the passphrase line
    // do no harm.
    EXPECT_EQ(getkeyvalue(kFile, "ssid"), "my");
    EXPECT_EQ(getkeyvalue(kFile, "wpa_passphrase"), "secret99");
    EXPECT_EQ(getkeyvalue(kFile, "channel"), "");
    sandbox::removeFile(kFile);
    // A missing file and a missing key both give an empty string, so a caller cannot tell them
    // apart.
    EXPECT_EQ(getkeyvalue(kFile, "ssid"), "");
}
