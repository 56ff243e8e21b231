/*
 * Feeds JSON texts to the settings load and save functions on a sandboxed settings file, then
 * checks shared slots, variables, display files and the names and order of the saved members. A
 * test writes the file through load(), which fills mShm and the process-wide values, and reads
 * saved output back through fileMembers(). SetUp resets the language and removes the file. The
 * flag variables and the time zone are not reset, and a load can leave them as they were, so the
 * order of loads within a test matters. Shortcut names, the time zone setter and the feature files
 * are tested without the fixture.
 */
#include "common/device_control.h"
#include "common/localized_json.h"
#include "common/settings_store.h"
#include "sandbox_support.h"

#include <cjson/cJSON.h>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Gives each test its own slots and no settings file, so a test that saves without loading starts
// from what InitKeyShm set up.
class SettingsStore : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so no test works on
        // slots that were not set up.
        ASSERT_EQ(InitKeyShm(&mShm), 0);
        // The language picks which localized members a load takes, so one left by an earlier test
        // could change which value is found.
        setSystemLanguage("");
        sandbox::removeFile(SYSTEM_SETTINGS_FILE);
    }
    void TearDown() override { UninitKeyShm(&mShm); }

    // Replaces the whole file before loading, so members from an earlier call cannot leak in. A
    // caller that passes theme gets a string it must free, or null.
    void load(const std::string &json, char **theme = nullptr)
    {
        sandbox::writeFile(SYSTEM_SETTINGS_FILE, json);
        loadSystemState(&mShm, theme);
    }
    int slot(int n) { return GetKeyShm(&mShm, n); }

    // Member names of the settings file, in file order.
    std::vector<std::string> fileMembers()
    {
        // The names are copied into strings because cJSON_Delete frees the originals. A missing,
        // empty or invalid file parses to null and gives an empty list.
        std::vector<std::string> names;
        cJSON *root = cJSON_Parse(sandbox::readFile(SYSTEM_SETTINGS_FILE).c_str());
        for (cJSON *item = root ? root->child : nullptr; item; item = item->next)
            names.push_back(item->string);
        cJSON_Delete(root);
        return names;
    }

    ShmInfo mShm;
};

// One load and one slot to look at afterwards; a text can be paired with a slot it does not
// mention.
struct SlotCase {
    const char *json;
    int slot;
    int expected;
};

// An out-of-range number gives the default, not the nearest limit: volume 25 becomes 14 while 20
// and 0 are kept. Flags turn a non-zero number into 1, as mute 7 shows, and ledvalue takes -3
// unchanged. Strings and booleans do not count as numbers, and member names match in either case.
TEST_F(SettingsStore, MembersAreRangeCheckedIntoTheirSlots)
{
    const SlotCase cases[] = {
        {R"({"vol": 25})", SLOT_VOLUME, 14},
        {R"({"vol": -1})", SLOT_VOLUME, 14},
        {R"({"vol": 20})", SLOT_VOLUME, 20},
        {R"({"vol": 0})", SLOT_VOLUME, 0},
        {R"({"vol": "5"})", SLOT_VOLUME, 14},
        {R"({"VOL": 3})", SLOT_VOLUME, 3},
        {R"({"mute": 1})", SLOT_MUTE, 1},
        {R"({"mute": 1})", SLOT_VOLUME, 14},
        {R"({"mute": 7})", SLOT_MUTE, 1},
        {R"({"bgmvol": 20, "vol": 30})", SLOT_BGM_VOLUME, 20},
        {R"({"bgmvol": 21})", SLOT_BGM_VOLUME, 10},
        {R"({"brightness": 11})", SLOT_BRIGHTNESS, 6},
        {R"({"brightness": 10})", SLOT_BRIGHTNESS, 10},
        {R"({"keymap": 2})", SLOT_KEYMAP, 0},
        {R"({"keymap": 1})", SLOT_KEYMAP, 1},
        {R"({"netplay": 5})", SLOT_NETPLAY, 1},
        {R"({"cpufreq": -5})", SLOT_CPUFREQ, 0},
        {R"({"cpufreq": 3})", SLOT_CPUFREQ, 3},
        {R"({"ledswitch": 0})", SLOT_LED_SWITCH, 0},
        {R"({})", SLOT_LED_SWITCH, 1},
        {R"({"ledvalue": -3})", SLOT_LED_VALUE, -3},
        {R"({"menustylel1": 7})", SLOT_MENU_STYLE_L1, 7},
        {R"({})", SLOT_MENU_STYLE_L1, 1},
        {R"({"rumblelevel": 6})", SLOT_RUMBLE_LEVEL, 4},
        {R"({"rumblelevel": 0})", SLOT_RUMBLE_LEVEL, 0},
        {R"({"dimtime": -1})", SLOT_DIM_TIME, -1},
        {R"({})", SLOT_DIM_TIME, 300},
        {R"({"bconfirm": 2})", SLOT_CONFIRM_SWAP, 1},
        {R"({"osdshortcut": 30})", SLOT_OSD_SHORTCUT, 30},
        {R"({"vol": true})", SLOT_VOLUME, 14},
    };
    // The slots are not cleared between cases, so a default must really be written: "VOL" leaves
    // volume at 3, and the later {"mute": 1} load has to bring it back to 14.
    for (const SlotCase &c : cases) {
        load(c.json);
        EXPECT_EQ(slot(c.slot), c.expected) << c.json << " slot " << c.slot;
    }
}

TEST_F(SettingsStore, RadioSlotsChangeOnlyWhenTheFileHasThem)
{
    // Set to 1 first, so a load that wrote 0 for absent members would show. Only bluetooth is in
    // the text, and only it changes.
    SetKeyShm(&mShm, SLOT_WIFI, 1);
    SetKeyShm(&mShm, SLOT_HOSTAP, 1);
    SetKeyShm(&mShm, SLOT_BLUETOOTH, 1);
    load(R"({"vol": 3, "bluetooth": 0})");
    EXPECT_EQ(slot(SLOT_WIFI), 1);
    EXPECT_EQ(slot(SLOT_HOSTAP), 1);
    EXPECT_EQ(slot(SLOT_BLUETOOTH), 0);
}

TEST_F(SettingsStore, VariablesFollowTheirRules)
{
    // Both start at 0: the 1 in gUseJoystick must then come from the member value 4, and the 0 in
    // gEnableKeyTone shows that an absent flag is not given a default.
    gUseJoystick = 0;
    gEnableKeyTone = 0;
    load(R"({"usejoystick": 4, "enablehome": 0, "portstab": 0, "usenetworktime": 0, "24hourclock": 9})");
    EXPECT_EQ(gUseJoystick, 1);
    EXPECT_EQ(gEnableKeyTone, 0) << "a missing flag leaves the variable as it was";
    EXPECT_EQ(gEnableHomeWindow, 0);
    EXPECT_EQ(gEnablePortsTab, 0);
    EXPECT_EQ(gEnableAppsTab, 1);
    EXPECT_EQ(getSyncTimeFromNetwork(), 0);
    EXPECT_EQ(get24HourClock(), 1);
}

TEST_F(SettingsStore, MissingOrInvalidFileGivesTheDefaults)
{
    // The empty string stands for no file at all. An array at the top level and text after a
    // complete object count as invalid too, so the 3 in the last case is dropped and volume
    // becomes 14.
    for (const char *content : {"", "{not json", "[1,2]", "{\"vol\": 3} trailing"}) {
        // 77 differs from the defaults, so a slot that still holds it was not written by the load.
        for (int i = 0; i < kVarcellSlotCount; ++i)
            SetKeyShm(&mShm, i, 77);
        if (*content)
            sandbox::writeFile(SYSTEM_SETTINGS_FILE, content);
        else
            sandbox::removeFile(SYSTEM_SETTINGS_FILE);
        loadSystemState(&mShm, nullptr);
        // Indexed by slot number. The two entries of 77 are slots that the defaults leave alone.
        const int expected[kVarcellSlotCount] = {14, 6, 0, 0, 77, 10, 0, 0, 1, 1, 4, 0, 4, 300, 0, 0, 0, 77, 0, 0};
        for (int i = 0; i < kVarcellSlotCount; ++i)
            EXPECT_EQ(slot(i), expected[i]) << "slot " << i << " with file '" << content << "'";
        // The display file holds ten times the setting, so the default brightness of 5 appears as
        // 50.
        EXPECT_EQ(sandbox::readFile("/sys/devices/virtual/disp/disp/attr/enhance_bright"), "50");
        EXPECT_EQ(sandbox::readFile("/sys/devices/virtual/disp/disp/attr/color_temperature"), "0");
        EXPECT_EQ(gStoreUrl, nullptr);
        EXPECT_TRUE(getTimeZone().empty());
    }
}

// With SETTINGS_COLOURS_KEPT the load updates the stored colour values but does not write the
// display files; without it, the same text reaches the display.
TEST_F(SettingsStore, ALoadThatKeepsTheColoursLeavesTheDisplayAlone)
{
    const char kBright[] = "/sys/devices/virtual/disp/disp/attr/enhance_bright";
    const char kTemperature[] = "/sys/devices/virtual/disp/disp/attr/color_temperature";
    struct Case {
        const char *text; // null: no file
        int brightness, temperature;
    };
    const Case cases[] = {{R"({"colorbrightness": 9, "colortemperature": 30})", 9, 20}, {nullptr, 5, 10}};
    for (const Case &c : cases) {
        // Starting values that differ from the expected ones in both cases, so the getters below
        // can only pass if the load stored something.
        storeColorBrightness(1);
        storeColorTemperature(0);
        // A text no colour setting produces, so a write to the file shows whatever its value.
        sandbox::writeFile(kBright, "untouched");
        sandbox::writeFile(kTemperature, "untouched");
        loadSystemStateText(&mShm, c.text, nullptr, SETTINGS_COLOURS_KEPT);
        EXPECT_EQ(sandbox::readFile(kBright), "untouched");
        EXPECT_EQ(sandbox::readFile(kTemperature), "untouched");
        // Clamped as the display setters clamp, and saved by the next save.
        EXPECT_EQ(getColorBrightness(), c.brightness);
        // 30 is above the range and is stored as 20; with no text the value is 10.
        EXPECT_EQ(getColorTemperature(), c.temperature);
        cJSON *saved = cJSON_Parse(systemStateText(&mShm, nullptr).c_str());
        EXPECT_EQ(cJSON_GetObjectItem(saved, "colorbrightness")->valueint, c.brightness);
        cJSON_Delete(saved);
        // The programs' load writes what it takes.
        loadSystemStateText(&mShm, c.text, nullptr);
        // The first load already stored this brightness, so the write does not depend on the value
        // changing: 9 gives "90" and the default 5 gives "50".
        EXPECT_EQ(sandbox::readFile(kBright), std::to_string(c.brightness * 10));
    }
}

TEST_F(SettingsStore, LanguageSwitchesLocalizedLookupsPartWay)
{
    // "vol" comes before "language" in the load, "netplay" after it.
    load(R"({"vol.ch.lang": 3, "vol": 5, "netplay": 0, "language": "ch.lang", "netplay.CH.lang": 1})");
    // The language was still empty when "vol" was looked up, so the plain 5 wins over the 3 of
    // "vol.ch.lang". By "netplay" it is ch.lang, so the localized 1 wins over the plain 0, and its
    // suffix matches in spite of the capitals. Moving a member across "language" in the load
    // changes which value it gets.
    EXPECT_EQ(slot(SLOT_VOLUME), 5);
    EXPECT_EQ(slot(SLOT_NETPLAY), 1);
    EXPECT_EQ(getSystemLanguage(), "ch.lang");
}

TEST_F(SettingsStore, ThemeMustExist)
{
    mkdir("/mnt/UDISK/Themes", 0755);
    mkdir("/mnt/UDISK/Themes/dark", 0755);
    // A pointer that is neither null nor valid: the load must overwrite it without reading or
    // freeing what it held.
    char *theme = reinterpret_cast<char *>(1);
    load(R"({"theme": "/mnt/UDISK/Themes/dark"})", &theme);
    ASSERT_NE(theme, nullptr);
    EXPECT_STREQ(theme, "/mnt/UDISK/Themes/dark");
    free(theme);
    // theme still holds the freed address here, so the null checked next has to be assigned by the
    // load.
    load(R"({"theme": "/mnt/UDISK/Themes/deleted"})", &theme);
    EXPECT_EQ(theme, nullptr);
}

TEST_F(SettingsStore, TimeZoneFromTheFileMustBeAZoneFile)
{
    load(R"({"timezone": "Etc/UTC"})");
    EXPECT_EQ(getTimeZone(), "Etc/UTC");
    // A path that climbs out, an absolute path, a folder, a path with ".." that still ends at a
    // real zone, and a name without a file. Each is refused and the zone from the first load
    // stays.
    for (const char *bad : {"../../../etc/passwd", "/etc/passwd", "Etc", "Etc/../Etc/UTC", "No/Such_Zone"}) {
        load(std::string(R"({"timezone": ")") + bad + "\"}");
        EXPECT_EQ(getTimeZone(), "Etc/UTC") << bad;
    }
}

TEST_F(SettingsStore, FullSaveWritesEveryMemberInItsOrder)
{
    const std::vector<std::string> all = {
        "vol", "keymap", "mute", "bgmvol", "brightness", "language", "theme", "hostap", "netplay", "wifi",
        "cpufreq", "ledswitch", "ledvalue", "menustylel1", "menustylel2", "storeurl", "bluetooth",
        "usenetworktime", "24hourclock", "timezone", "rumblelevel", "dimtime", "colorbrightness", "colorcontrast",
        "colortemperature", "colorsaturation", "enablehome", "focusontab", "bconfirm", "osdshortcut",
        "favoritetab", "recentplayedtab", "beststab", "retrogametab", "portstab", "appstab", "netplaytab",
        "usejoystick", "enablekeytone", "enablessh"};
    // The store address and the time zone are saved only when they have a value, as is the theme,
    // so all three are supplied to get the full list.
    load(R"({"storeurl": "http://store.example/list", "timezone": "Etc/UTC"})");
    saveSystemState(&mShm, "/mnt/UDISK/Themes/dark");
    EXPECT_EQ(fileMembers(), all);

    // Loading "{}" would keep the zone set above, so it is cleared by hand; the store address is
    // dropped by the load itself.
    setTimeZone("");
    load("{}");
    saveSystemState(&mShm, nullptr);
    std::vector<std::string> without;
    for (const std::string &name : all)
        if (name != "theme" && name != "storeurl" && name != "timezone")
            without.push_back(name);
    EXPECT_EQ(fileMembers(), without);
    // 40 names less the three optional ones. The count catches a misspelt name in the filter,
    // which would otherwise remove too few.
    EXPECT_EQ(without.size(), 37u);
}

TEST_F(SettingsStore, FullSaveRoundTripsThroughTheLoad)
{
    load(R"({"vol": 3, "mute": 1, "bgmvol": 17, "brightness": 9, "language": "es.lang", "dimtime": 60,
             "osdshortcut": 11, "bconfirm": 1, "wifi": 1, "colorcontrast": 8, "appstab": 0})");
    saveSystemState(&mShm, nullptr);
    // The slot values expected below are all non-zero and the contrast is not 1, so these can only
    // come back from the saved file.
    for (int i = 0; i < kVarcellSlotCount; ++i)
        SetKeyShm(&mShm, i, 0);
    setContrast(1);
    loadSystemState(&mShm, nullptr);
    EXPECT_EQ(slot(SLOT_VOLUME), 3);
    EXPECT_EQ(slot(SLOT_MUTE), 1);
    EXPECT_EQ(slot(SLOT_BGM_VOLUME), 17);
    EXPECT_EQ(slot(SLOT_BRIGHTNESS), 9);
    EXPECT_EQ(slot(SLOT_DIM_TIME), 60);
    EXPECT_EQ(slot(SLOT_OSD_SHORTCUT), 11);
    EXPECT_EQ(slot(SLOT_CONFIRM_SWAP), 1);
    EXPECT_EQ(slot(SLOT_WIFI), 1);
    EXPECT_EQ(getContrast(), 8);
    EXPECT_EQ(gEnableAppsTab, 0);
    EXPECT_EQ(getSystemLanguage(), "es.lang");
}

// Runs both kinds of save, then matches on the first 11 characters, the length of "system.json",
// so a temporary named after the file with a suffix would be listed too.
TEST_F(SettingsStore, SavesLeaveNoTemporaryFilesBehind)
{
    saveSystemState(&mShm, nullptr);
    ASSERT_EQ(saveSystemStateKey("vol", 4), 0);
    DIR *dir = opendir("/mnt/UDISK");
    ASSERT_NE(dir, nullptr);
    std::vector<std::string> names;
    while (dirent *e = readdir(dir))
        if (strncmp(e->d_name, "system.json", 11) == 0)
            names.push_back(e->d_name);
    closedir(dir);
    EXPECT_EQ(names, std::vector<std::string>{"system.json"});
}

// The old member is removed and the new one appended, while the others keep their order and
// values.
TEST_F(SettingsStore, OneMemberSaveMovesTheMemberToTheEnd)
{
    sandbox::writeFile(SYSTEM_SETTINGS_FILE, R"({"vol": 14, "keymap": 1, "language": "en.lang", "dimtime": 60})");
    ASSERT_EQ(saveSystemStateKey("vol", 7), 0);
    EXPECT_EQ(fileMembers(), (std::vector<std::string>{"keymap", "language", "dimtime", "vol"}));
    loadSystemState(&mShm, nullptr);
    EXPECT_EQ(slot(SLOT_VOLUME), 7);
    EXPECT_EQ(slot(SLOT_KEYMAP), 1);
    EXPECT_EQ(slot(SLOT_DIM_TIME), 60);
}

// A name counts as the member if it equals it in either case, alone or followed by a dot and a
// language, so four entries go and "volume" stays. A spelling left behind could be found by a
// later load in place of the new value.
TEST_F(SettingsStore, OneMemberSaveRemovesEverySpellingOfTheMember)
{
    sandbox::writeFile(SYSTEM_SETTINGS_FILE,
                       R"({"VOL.en.lang": 2, "vol": 3, "Vol": 4, "volume": 9, "vol.ch.lang": 5, "brightness": 1})");
    ASSERT_EQ(saveSystemStateKey("vol", 11), 0);
    EXPECT_EQ(fileMembers(), (std::vector<std::string>{"volume", "brightness", "vol"}));
    loadSystemState(&mShm, nullptr);
    EXPECT_EQ(slot(SLOT_VOLUME), 11);
}

TEST_F(SettingsStore, OneMemberSaveWithoutAFileStartsAnew)
{
    ASSERT_EQ(saveSystemStateKey("brightness", 2), 0);
    EXPECT_EQ(fileMembers(), std::vector<std::string>{"brightness"});
}

// A file that cannot be parsed is left byte for byte as it was, and -1 tells the caller that
// nothing was saved.
TEST_F(SettingsStore, OneMemberSaveOfAnInvalidFileAsksForTheFullSave)
{
    sandbox::writeFile(SYSTEM_SETTINGS_FILE, "{broken");
    EXPECT_EQ(saveSystemStateKey("vol", 7), -1);
    EXPECT_EQ(sandbox::readFile(SYSTEM_SETTINGS_FILE), "{broken");
}

// Valid indexes run from 0 to 21, the last being "OFF"; callers must expect null on either side.
TEST(OsdShortcutNames, IndexOutsideTheTableHasNoName)
{
    EXPECT_STREQ(getOsdShortcutName(0), "MENU+SELECT");
    EXPECT_STREQ(getOsdShortcutName(2), "MENU+MENU");
    EXPECT_STREQ(getOsdShortcutName(20), "MENU+L2+R2");
    EXPECT_STREQ(getOsdShortcutName(21), "OFF");
    EXPECT_EQ(getOsdShortcutName(22), nullptr);
    EXPECT_EQ(getOsdShortcutName(-1), nullptr);
}

// The setter strips the zone folder from a full path and cuts a name of 300 characters to 255. It
// does not require the zone to exist, unlike a load from the settings file.
TEST(TimeZoneSetting, KeepsTheNameBelowTheZoneFolder)
{
    setTimeZone("/usr/share/zoneinfo/Asia/Tokyo");
    EXPECT_EQ(getTimeZone(), "Asia/Tokyo");
    setTimeZone("Europe/Paris");
    EXPECT_EQ(getTimeZone(), "Europe/Paris");
    setTimeZone(std::string(300, 'a').c_str());
    EXPECT_EQ(getTimeZone().size(), 255u);
}

TEST(Features, SdCardFileWinsAndSuspendOffKeepsTheScreenAwake)
{
    sandbox::writeFile("/usr/orvani/features.json", R"({"bluetooth": 1, "suspend": 1, "battemp": 1})");
    loadFeatures();
    EXPECT_EQ(getFeatureBluetooth(), 1);
    EXPECT_EQ(getFeatureBatTemp(), 1);
    EXPECT_FALSE(sandbox::fileExists("/tmp/stay_awake"));

    // Only suspend is given here, so bluetooth must keep its 1. Turning suspend off is what makes
    // the stay_awake file appear.
    sandbox::writeFile("/mnt/SDCARD/features.json", R"({"suspend": 0})");
    loadFeatures();
    EXPECT_EQ(getFeatureSuspend(), 0);
    EXPECT_EQ(getFeatureBluetooth(), 1) << "missing members leave the values as they are";
    EXPECT_TRUE(sandbox::fileExists("/tmp/stay_awake"));
}

} // namespace
