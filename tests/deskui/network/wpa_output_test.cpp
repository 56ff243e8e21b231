// The parsers of wpa_cli's and ifconfig's output, and the forms names and
// passphrases take on the tool's command line.
#include "deskui/network/model/wifi_mac_file.h"
#include "deskui/network/model/wpa_cli.h"
#include "deskui/network/model/wpa_output.h"

#include <gtest/gtest.h>
#include <string>

namespace {
// The size is passed along with the data, so a text with NUL bytes reaches the parser whole.
WPA_MSG status(const std::string &text)
{
    return parseWpaStatus(text.data(), text.size());
}

std::vector<WIFI_ITEM> scan(const std::string &text, const std::string &connected = "")
{
    return parseScanResults(text.data(), text.size(), connected);
}

std::vector<WIFI_ITEM> saved(const std::string &text)
{
    return parseSavedNetworks(text.data(), text.size());
}

// Two answers in one text: the status lines, then from RSSI on those of the signal poll. Several
// keys contain others, as "bssid=" contains both "ssid=" and "id=", so a plain search for a key
// would stop at the wrong line.
const char kConnectedStatus[] =
    "bssid=02:00:00:00:00:01\n"
    "freq=2437\n"
    "ssid=Home\n"
    "id=3\n"
    "mode=station\n"
    "key_mgmt=WPA2-PSK\n"
    "wpa_state=COMPLETED\n"
    "ip_address=192.168.50.23\n"
    "address=02:4f:52:56:00:01\n"
    "RSSI=-61\n"
    "LINKSPEED=65\n"
    "NOISE=9999\n"
    "FREQUENCY=2437\n"
    "AVG_RSSI=-40\n";
} // namespace

TEST(WpaStatus, ConnectedStatusWithSignalPoll)
{
    // The BSSID line comes first and must give neither the SSID nor the
    // number; the averaged RSSI after the signal poll is not the RSSI.
    WPA_MSG msg = status(kConnectedStatus);
    EXPECT_EQ(msg.stage, 4);
    EXPECT_EQ(msg.ssid, "Home");
    EXPECT_EQ(msg.networkId, 3);
    EXPECT_EQ(msg.ip, "192.168.50.23");
    EXPECT_EQ(msg.rssi, -61);
    EXPECT_EQ(msg.linkSpeed, 65);
    EXPECT_EQ(msg.noise, 9999);
    EXPECT_EQ(msg.frequency, 2437);
}

// States without a stage of their own give 0, as DISCONNECTED does. COMPLETEDX gives 0 too, which
// shows that the whole value is compared and not just its beginning.
TEST(WpaStatus, StagesOfTheStates)
{
    const struct {
        const char *state;
        int stage;
    } cases[] = {{"COMPLETED", 4}, {"INACTIVE", 1},     {"SCANNING", 2},     {"4WAY_HANDSHAKE", 6},
                 {"DISABLED", 0},  {"ASSOCIATING", 0}, {"DISCONNECTED", 0}, {"COMPLETEDX", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(status(std::string("wpa_state=") + c.state + "\naddress=02:00:00:00:00:09\n").stage, c.stage)
            << c.state;
}

TEST(WpaStatus, NothingFoundLeavesTheRecordZero)
{
    // The last text is built with an explicit length, since a C string would end at its first NUL
    // and test the empty text again.
    for (const std::string &text : std::vector<std::string>{"", "FAIL\n", "Failed to connect to non-global ctrl_ifname: wlan0\n",
                                                          std::string("\0\0ssid", 6)}) {
        WPA_MSG msg = status(text);
        EXPECT_EQ(msg.stage, 0);
        EXPECT_TRUE(msg.ssid.empty());
        EXPECT_TRUE(msg.ip.empty());
        EXPECT_EQ(msg.rssi, 0);
        EXPECT_EQ(msg.networkId, 0);
    }
}

TEST(WpaStatus, OnlyTheFirst4095BytesAreRead)
{
    // The filler and its line break take 4091 bytes, so only "wpa_" of the state line falls within
    // the first 4095 and no stage is found.
    std::string text = std::string(4090, 'x') + "\nwpa_state=COMPLETED\n";
    EXPECT_EQ(status(text).stage, 0);
}

TEST(WpaStatus, EscapedSsidIsUnescaped)
{
    // The six escapes are the UTF-8 bytes of the two characters; the plain space and "net" after
    // them are kept.
    EXPECT_EQ(status("wpa_state=COMPLETED\nssid=\\xe4\\xbd\\xa0\\xe5\\xa5\\xbd net\n").ssid, "你好 net");
}

TEST(SsidEscapes, TheToolsEscapesBecomeBytes)
{
    // The explicit length in the NUL case keeps the byte after "nul" in the expected name, 8 bytes
    // in all. Unknown or incomplete escapes keep their backslash, so no characters of a name are
    // lost.
    const struct {
        const char *printed;
        std::string ssid;
    } cases[] = {
        {"\\xe2\\x98\\x95 Caf\\xC3\\xA9", "☕ Café"},
        {"Home \\\"Net\\\"", "Home \"Net\""},
        {"back\\\\slash", "back\\slash"},
        {"two\\nlines\\ttab\\rcr\\eesc", "two\nlines\ttab\rcr\033esc"},
        {"nul\\x00byte", std::string("nul\0byte", 8)},
        // Not an escape: copied as it stands.
        {"\\xZZ and \\q and end\\", "\\xZZ and \\q and end\\"},
        {"half \\x4", "half \\x4"},
    };
    for (const auto &c : cases) {
        std::string text = c.printed;
        // The text is rewritten in place and the new length returned; both are checked, as a name
        // may contain a NUL.
        EXPECT_EQ(rxSsidFixUnicode(text, text.size()), c.ssid.size()) << c.printed;
        EXPECT_EQ(text, c.ssid) << c.printed;
    }
}

// An SSID has at most 32 bytes, and an escape takes four characters for each, so the longest
// printed form has 128. A buffer sized for the plain name would cut it off.
TEST(SsidEscapes, A32ByteSsidEscapedWholeComesBackWhole)
{
    std::string printed, expected;
    for (int i = 0; i < 32; ++i) {
        char hex[8];
        // Four characters and the terminating NUL fit in the eight bytes of hex. The values run
        // from 0x80 to 0x9f.
        snprintf(hex, sizeof hex, "\\x%02x", 0x80 + i);
        printed += hex;
        expected += static_cast<char>(0x80 + i);
    }
    ASSERT_EQ(printed.size(), 128u);
    rxSsidFixUnicode(printed, printed.size());
    EXPECT_EQ(printed, expected);
}

// A name over the record's 63 bytes loses the character the cut falls in,
// not part of it, in every list it comes through.
TEST(SsidEscapes, ALongNameIsCutBeforeTheCharacterTheWidthSplits)
{
    const std::string name = std::string(61, 'a') + "\xe4\xb8\xad"; // 61 + 3 bytes
    const std::string kept(61, 'a');
    EXPECT_EQ(status("wpa_state=COMPLETED\nssid=" + name + "\n").ssid, kept);
    std::vector<WIFI_ITEM> found = scan("02:00:00:00:00:01\t2437\t-61\t[ESS]\t" + name + "\n");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].ssid, kept);
    std::vector<WIFI_ITEM> known = saved("0\t" + name + "\tany\t[CURRENT]\n");
    ASSERT_EQ(known.size(), 1u);
    EXPECT_EQ(known[0].ssid, kept);
    std::string printed = std::string(61, 'a') + "\\xe4\\xb8\\xad";
    rxSsidFixUnicode(printed, printed.size());
    EXPECT_EQ(printed, kept);
}

TEST(ScanResults, NetworksOfAScan)
{
    // Five networks give three items: the second Home repeats a name and the fourth has none. The
    // line of Café ends in a carriage return, which must not become part of the name.
    const std::string text = "bssid / frequency / signal level / flags / ssid\n"
                             "02:00:00:00:00:01\t2437\t-61\t[WPA2-PSK-CCMP][ESS]\tHome\n"
                             "02:00:00:00:00:02\t5180\t-85\t[ESS]\tCaf\\xc3\\xa9\r\n"
                             "02:00:00:00:00:03\t2412\t-40\t[WPA2-PSK-CCMP][ESS]\tHome\n"
                             "02:00:00:00:00:04\t2412\t-50\t[ESS]\t\n"
                             "02:00:00:00:00:05\tabc\tnone\t[WEP][ESS]\tOld\n";
    std::vector<WIFI_ITEM> items = scan(text, "Home");
    ASSERT_EQ(items.size(), 3u);
    // The second "Home" is dropped: the first line's BSSID, signal and flags stay.
    EXPECT_EQ(items[0].ssid, "Home");
    EXPECT_EQ(items[0].bssid, "02:00:00:00:00:01");
    // The first Home stays although the dropped one is stronger, at -40.
    EXPECT_EQ(items[0].level, -61);
    EXPECT_EQ(items[0].frequency, 2437);
    EXPECT_EQ(items[0].flags, "[WPA2-PSK-CCMP][ESS]");
    EXPECT_EQ(items[0].encrypted, 1);
    EXPECT_EQ(items[0].connected, 1);
    EXPECT_EQ(items[1].ssid, "Café");
    EXPECT_EQ(items[1].encrypted, 0);
    EXPECT_EQ(items[1].connected, 0);
    EXPECT_EQ(items[1].frequency, 5180);
    // Unreadable numbers: frequency 0, level -127; WEP is encrypted too.
    EXPECT_EQ(items[2].ssid, "Old");
    EXPECT_EQ(items[2].frequency, 0);
    EXPECT_EQ(items[2].level, -127);
    EXPECT_EQ(items[2].encrypted, 1);
}

// An empty connected name means that there is no connection, so it must not mark any network.
TEST(ScanResults, NoConnectedMarkWithoutAConnectedSsid)
{
    std::vector<WIFI_ITEM> items = scan("02:00:00:00:00:01\t2437\t-61\t[ESS]\tHome\n", "");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].connected, 0);
}

TEST(ScanResults, FortyNetworksKeepTheFirst32DistinctSsids)
{
    std::string text = "bssid / frequency / signal level / flags / ssid\n";
    for (int i = 0; i < 40; ++i) {
        // Every fifth line repeats the name of the one before it.
        int name = i - i / 5;
        text += "02:00:00:00:01:" + std::to_string(10 + i) + "\t2437\t-50\t[ESS]\tnet" + std::to_string(name) + "\n";
    }
    std::vector<WIFI_ITEM> items = scan(text);
    ASSERT_EQ(items.size(), 32u);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(items[i].ssid, "net" + std::to_string(i));
}

TEST(ScanResults, ATabInsideAFieldIsNotThere)
{
    // The tool prints a TAB of a name as "\t", so a raw TAB only ever
    // separates fields; empty fields are skipped without being counted.
    std::vector<WIFI_ITEM> items = scan("02:00:00:00:00:01\t\t2437\t-61\t[ESS]\tA\\tB\n");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].ssid, "A\tB");
    EXPECT_EQ(items[0].frequency, 2437);
}

TEST(SavedNetworks, LinesOfTheList)
{
    // Four of the six networks are kept. Number 8 has only three fields and number 9 has no name.
    // Number 7 ends in a TAB, which gives it an empty fourth field, so it stays with state 0.
    const std::string text = "network id / ssid / bssid / flags\n"
                             "0\tHome\tany\t[CURRENT]\n"
                             "3\tOffice\t\t[DISABLED]\n"
                             "7\t\\xe5\\xae\\xb6\tany\t\n"
                             "8\tShort\tany\n"
                             "9\t\tany\t\n"
                             "\tNoNumber\tany\t\n";
    std::vector<WIFI_ITEM> items = saved(text);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].networkId, 0);
    EXPECT_EQ(items[0].ssid, "Home");
    EXPECT_EQ(items[0].savedState, 3);
    // An empty BSSID field still counts: four fields, kept.
    EXPECT_EQ(items[1].networkId, 3);
    EXPECT_EQ(items[1].savedState, 4);
    EXPECT_EQ(items[2].networkId, 7);
    EXPECT_EQ(items[2].ssid, "家");
    EXPECT_EQ(items[2].savedState, 0);
    EXPECT_EQ(items[3].ssid, "NoNumber");
    // A missing number does not drop the line; the item gets -1, which cannot be mistaken for
    // network 0.
    EXPECT_EQ(items[3].networkId, -1);
}

// The text has no heading line, and its first network is still read: item 31 has number 31. The
// later eight are dropped.
TEST(SavedNetworks, AtMost32)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += std::to_string(i) + "\tnet" + std::to_string(i) + "\tany\t\n";
    std::vector<WIFI_ITEM> items = saved(text);
    ASSERT_EQ(items.size(), 32u);
    EXPECT_EQ(items[31].networkId, 31);
}

TEST(AddNetwork, TheNumberOnTheFirstLine)
{
    // The digits must start the line, so the space in " 4" is refused where strtol would skip it.
    // A value too large for an int also gives -1 instead of a wrapped number, and the line break
    // at the end is optional.
    const struct {
        std::string output;
        int number;
    } cases[] = {{"0\n", 0}, {"12\n", 12}, {"5", 5}, {"FAIL\n", -1}, {"", -1}, {"-3\n", -1}, {" 4\n", -1},
                 {"99999999999999\n", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(parseNetworkNumber(c.output.data(), c.output.size()), c.number) << c.output;
}

// Runs of spaces count as one separator: in the wlan0 line the words are the name, "Link",
// "encap:Ethernet", "HWaddr" and the address. The loopback line has no HWaddr, and "odd HWaddr"
// has no fifth word, so neither adds a line.
TEST(MacFile, FifthWordOfEveryHwaddrLine)
{
    const std::string text = "lo        Link encap:Local Loopback  \n"
                             "          inet addr:127.0.0.1  Mask:255.0.0.0\n\n"
                             "wlan0     Link encap:Ethernet  HWaddr 02:4F:52:56:00:01  \n"
                             "          UP BROADCAST RUNNING MULTICAST  MTU:1500  Metric:1\n"
                             "usb0      Link encap:Ethernet  HWaddr 0A:0B:0C:0D:0E:0F\n"
                             "odd HWaddr\n";
    EXPECT_EQ(macLinesFromIfconfig(text.data(), text.size()), "02:4F:52:56:00:01\n0A:0B:0C:0D:0E:0F\n");
    EXPECT_EQ(macLinesFromIfconfig("", 0), "");
}

TEST(WpaOperands, SsidGoesAsHex)
{
    // Two lower-case hex digits for each byte: H is 48, o is 6f, m is 6d and e is 65.
    EXPECT_EQ(ssidOperand("Home"), "486f6d65");
    // A quote, a line break and a NUL cannot leave the operand.
    EXPECT_EQ(ssidOperand(std::string("a\"\n\0", 4)), "61220a00");
    // The operand is made of bytes, not characters, so one accented letter gives four digits.
    EXPECT_EQ(ssidOperand("é"), "c3a9");
}

TEST(WpaOperands, PassphrasesTheSupplicantTakes)
{
    const std::string hex64(64, 'a');
    // From 8 to 63 bytes any printable ASCII is taken, while exactly 64 must all be hex digits.
    // The tab, line break, accent and NUL cases have a permitted length, so it is their characters
    // alone that get them refused.
    const struct {
        std::string passphrase;
        bool valid;
    } cases[] = {
        {"1234567", false},
        {"12345678", true},
        {std::string(63, 'x'), true},
        {std::string(64, 'x'), false},
        {hex64, true},
        {std::string(63, 'a') + "G", false},
        {"with space \"quote\" ok", true},
        {"tab\tinside", false},
        {"line\nbreak!", false},
        {"caf\xc3\xa9 latte", false},
        {std::string("nul\0nul\0nul", 11), false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isValidWifiPassphrase(c.passphrase), c.valid) << c.passphrase;
    // A passphrase is wrapped in quotes and its own quotes stay as they are. The 64 hex digits go
    // without quotes, since the supplicant reads an unquoted value as the key itself.
    EXPECT_EQ(pskOperand("say \"hi\" now"), "\"say \"hi\" now\"");
    EXPECT_EQ(pskOperand(hex64), hex64);
}
