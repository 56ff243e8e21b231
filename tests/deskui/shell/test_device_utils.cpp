// Toasts as valid JSON whatever their text, the key=value line editor and
// the string helpers, and the music, LED, rumble and processor setters.
#include "shell_test_env.h"

#include "common/settings_store.h"
#include "deskui/shell/device_utils.h"
#include "deskui/shell/string_utils.h"
#include "deskui/shell/toast.h"
#include "sandbox_support.h"

#include <SDL2/SDL_mixer.h>
#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Walks the child list of a cJSON object, which keeps members in the order they were parsed, so
// comparing the result checks order as well as presence, and a repeated key shows up twice. Pass
// an object only: array elements have no name to copy.
std::vector<std::string> memberNames(const cJSON *object)
{
    std::vector<std::string> names;
    for (const cJSON *item = object->child; item; item = item->next)
        names.push_back(item->string);
    return names;
}

TEST(Toasts, AnyTextArrivesAsItWas)
{
    // Quotes, backslashes and control characters must be escaped in JSON, while the empty and
    // multi-byte texts must simply survive. The space after \x1b also ends that hex escape;
    // without it the e of "end" would be read as another hex digit.
    const std::string texts[] = {
        "Say \"hi\"", "C:\\Roms\\new", "line1\nline2\ttab", std::string("bell\x07 esc\x1b end"), "",
        "中文 ✓",
    };
    for (const std::string &text : texts) {
        // Removed in each round so that the toast of the round before cannot pass for this one.
        sandbox::removeFile(TOAST_FILE);
        ShowToastMessage(text.c_str());
        std::string written = sandbox::readFile(TOAST_FILE);
        // Stops the test here on an empty file, since back() on an empty string is undefined.
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written.back(), '\n');
        cJSON *toast = cJSON_Parse(written.c_str());
        ASSERT_NE(toast, nullptr) << written;
        EXPECT_STREQ(cJSON_GetObjectItemCaseSensitive(toast, "message")->valuestring, text.c_str());
        EXPECT_EQ(memberNames(toast), (std::vector<std::string>{"type", "id", "duration", "size", "x", "y", "w", "h",
                                                               "message", "font", "icon", "bg", "fontsize",
                                                               "fontcolor"}));
        EXPECT_STREQ(cJSON_GetObjectItemCaseSensitive(toast, "type")->valuestring, "default");
        EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(toast, "duration")->valueint, 2000);
        cJSON_Delete(toast);
    }
}

TEST(Toasts, ALetterToastPutsBgBeforeIcon)
{
    const char letters[] = {'#', '"', '\\', 'A'};
    for (char letter : letters) {
        ShowLetterToast(letter);
        cJSON *toast = cJSON_Parse(sandbox::readFile(TOAST_FILE).c_str());
        ASSERT_NE(toast, nullptr);
        EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(toast, "message")->valuestring, std::string(1, letter));
        EXPECT_STREQ(cJSON_GetObjectItemCaseSensitive(toast, "type")->valuestring, "letter");
        std::vector<std::string> names = memberNames(toast);
        // Counted from 0, the default toast above has icon at 10 and bg at 11; the letter toast
        // swaps just these two.
        EXPECT_EQ(names[10], "bg");
        EXPECT_EQ(names[11], "icon");
        cJSON_Delete(toast);
    }
}

struct LineCase {
    const char *name;
    const char *before;
    const char *key;
    // A std::string rather than a char pointer, because one case holds a NUL in mid-value, where a
    // C string would end.
    std::string value;
    int result;
    const char *after;
};

TEST(ReplaceLine, EditsKeyValueFiles)
{
    // Result 0 means that the key was found, even when its indented line stays as it was; -1 means
    // a missing key or a refused value, with the file untouched. The value c$d\e holds characters
    // that a regex replacement could treat as special, and they must land in the file literally.
    const LineCase cases[] = {
        {"replaced literally", "ssid=old\nchannel=6\n", "ssid", "new net", 0, "ssid=new net\nchannel=6\n"},
        {"every such line", "ssid=a\nx=1\nssid=b\n", "ssid", "c$d\\e", 0, "ssid=c$d\\e\nx=1\nssid=c$d\\e\n"},
        {"spaces remove it", "ssid=old\nchannel=6\n", "ssid", "  ", 0, "channel=6\n"},
        {"empty removes it", "a=1\nssid=old", "ssid", "", 0, "a=1\n"},
        {"a bare key= is replaced", "ssid=\nchannel=6\n", "ssid", "new", 0, "ssid=new\nchannel=6\n"},
        {"a bare key= is removed", "ssid=\nchannel=6\n", "ssid", " ", 0, "channel=6\n"},
        {"missing key", "ssid=old\n", "channel", "6", -1, "ssid=old\n"},
        {"a prefix is no key", "ssid2=old\n", "ssid", "x", -1, "ssid2=old\n"},
        {"indented: found, unchanged", "  ssid=old\n", "ssid", "x", 0, "  ssid=old\n"},
        {"no last newline", "wpa_passphrase=secret", "wpa_passphrase", "better", 0, "wpa_passphrase=better"},
        // A value cannot add lines to the file.
        {"line break refused", "ssid=old\nchannel=6\n", "ssid", "x\nchannel=1", -1, "ssid=old\nchannel=6\n"},
        {"carriage return refused", "ssid=old\n", "ssid", "x\rchannel=1", -1, "ssid=old\n"},
        {"NUL refused", "ssid=old\n", "ssid", std::string("x\0y", 3), -1, "ssid=old\n"},
    };
    for (const LineCase &c : cases) {
        std::string file = "/etc/wifi/test_hostapd.conf";
        // Each case writes the whole file afresh, so none depends on the edits of an earlier one.
        sandbox::writeFile(file, c.before);
        std::string key = c.key, value = c.value;
        EXPECT_EQ(replaceline(file, key, value), c.result) << c.name;
        EXPECT_EQ(sandbox::readFile(file), c.after) << c.name;
    }
    std::string missing = "/etc/wifi/none.conf", key = "a", value = "b";
    // Editing a file that isn't there must fail without creating it.
    EXPECT_NE(replaceline(missing, key, value), 0);
    EXPECT_FALSE(sandbox::fileExists(missing));
}

TEST(ReplaceLine, KeepsTheFilesMode)
{
    std::string file = "/etc/wifi/private.conf", key = "wpa_passphrase", value = "new";
    sandbox::writeFile(file, "wpa_passphrase=old\n");
    // Set after the write, so the edit starts from a mode of 0600. An edit that swapped in a new
    // file with default permissions would expose the passphrase and fail here.
    chmod(file.c_str(), 0600);
    ASSERT_EQ(replaceline(file, key, value), 0);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(StringHelpers, ReplaceAllAndBaseName)
{
    // Where the replacement contains the search text, as in a to aa, the scan must go on behind
    // what it inserted: aaa gives six letters, while rescanning would never end.
    struct Case {
        const char *text, *from, *to, *result;
    } const cases[] = {
        {"a.b.c", ".", "..", "a..b..c"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"x&amp;y&amp;", "&amp;", "&", "x&y&"},
        {"none", "z", "y", "none"},
    };
    for (const Case &c : cases) {
        std::string text = c.text, from = c.from, to = c.to;
        replaceall(text, from, to);
        EXPECT_EQ(text, c.result) << c.text;
    }
    // The first pair spells out its type because the list's element type is deduced from it; the
    // bare braces after it then convert. A path ending in a slash has an empty base name.
    for (auto [path, base] : {std::pair<const char *, const char *>{"/mnt/SDCARD/Roms/FC", "FC"},
                              {"FC", "FC"},
                              {"/mnt/SDCARD/Roms/", ""}}) {
        std::string p = path;
        EXPECT_EQ(getbasename(p), base) << path;
    }
}

class Setters : public testing::Test {
protected:
    void SetUp() override { shelltest::loadBuiltInSkin(); }
};

TEST_F(Setters, MusicVolumeAndLedLevel)
{
    set_bgm_volume(20);
    // Passing -1 only queries the volume. SDL_mixer's scale ends at 128, so 20 gives half of it,
    // and 1 gives 3, which fits 64 / 20 = 3.2 with the fraction dropped.
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    set_bgm_volume(1);
    EXPECT_EQ(Mix_VolumeMusic(-1), 3);

    SetKeyShm(&gShmInfo, SLOT_LED_SWITCH, 1);
    EXPECT_EQ(set_led_brightness(12), 1);
    EXPECT_EQ(sandbox::readFile("/sys/class/led_anim/max_scale"), "40");
    // With the switch off the same level writes 0 to the LED, yet 12 stays in its slot, so the
    // chosen level is not lost.
    SetKeyShm(&gShmInfo, SLOT_LED_SWITCH, 0);
    set_led_brightness(12);
    EXPECT_EQ(sandbox::readFile("/sys/class/led_anim/max_scale"), "0");
    EXPECT_EQ(GetKeyShm(&gShmInfo, SLOT_LED_VALUE), 12);
}

TEST_F(Setters, TwoRumbleChangesGiveOnePulseEndingAfterTheSecond)
{
    SetKeyShm(&gShmInfo, SLOT_RUMBLE_LEVEL, 2);
    set_rumble_level(2);
    EXPECT_EQ(sandbox::readFile("/sys/class/gpio/gpio227/value"), "1");
    EXPECT_EQ(sandbox::readFile("/sys/class/motor/voltage"), "2500000");
    SDL_Delay(100);
    SetKeyShm(&gShmInfo, SLOT_RUMBLE_LEVEL, 5);
    // Taken before the call: its timer starts inside it, before the writes.
    Uint32 second = SDL_GetTicks();
    set_rumble_level(5);
    EXPECT_EQ(sandbox::readFile("/sys/class/motor/voltage"), "3500000");
    // Past the end of the first pulse, before the end of the second, it
    // still runs (checked only when the machine kept the pace).
    SDL_Delay(150);
    // Read before the clock is checked: if the clock then shows less than 180 ms, the read
    // happened earlier still.
    std::string value = sandbox::readFile("/sys/class/gpio/gpio227/value");
    if (SDL_GetTicks() - second < 180) {
        EXPECT_EQ(value, "1");
    }
    // The timer thread rewrites the plain file that stands for the GPIO
    // value, so a read may land between its truncation and its write.
    SDL_Delay(250);
    // Polls for up to 50 x 20 ms, one more second, and the expectation after the loop decides.
    for (int i = 0; i < 50 && sandbox::readFile("/sys/class/gpio/gpio227/value") != "0"; ++i)
        SDL_Delay(20);
    EXPECT_EQ(sandbox::readFile("/sys/class/gpio/gpio227/value"), "0");
}

TEST_F(Setters, ProcessorSpeedsInMegahertz)
{
    // The files hold kilohertz, so 2000000 reads as 2000 MHz; the trailing newline must not
    // disturb the parsing.
    sandbox::writeFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "2000000\n");
    sandbox::writeFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_cur_freq", "1200000\n");
    EXPECT_FLOAT_EQ(getCpuMaxSpeed(), 2000.0f);
    EXPECT_FLOAT_EQ(getCpuSpeed(), 1200.0f);
    sandbox::removeFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_cur_freq");
    // Without its file the current speed reads as 0 instead of keeping the last value.
    EXPECT_FLOAT_EQ(getCpuSpeed(), 0.0f);
    long long before = systemms();
    SDL_Delay(20);
    // Only a lower bound, as a loaded machine may sleep longer; 19 leaves a millisecond of slack
    // for the 20 asked.
    EXPECT_GE(systemms() - before, 19);
}

} // namespace
