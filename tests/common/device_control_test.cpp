/*
 * Drives the volume, backlight, colour, light, rumble, battery, switch and display-layer calls and
 * judges them by what they leave behind in the sandbox. A test puts the files its case depends on
 * in place or removes them, makes the call, then reads back attribute files, mixer values, display
 * requests or the recorded amixer calls. The tables include inputs beyond both ends of a range,
 * since the calls take any int and bring it into range themselves.
 */
#include "common/device_control.h"
#include "common/settings_store.h"
#include "sandbox_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const std::string kAttr = "/sys/devices/virtual/disp/disp/attr/";
const std::string kLed = "/sys/class/led_anim/";

TEST(Volume, MapsToBothSoundCards)
{
    // Volume runs from 0 to 20, and values outside give the same as the nearest end. Card 1 rises
    // by 175/20 a step, cut to a whole number: volume 10 is 87.5, so 87. Card 0 runs the other
    // way, 2.4 for each step below 20: volume 1 is 19 * 2.4 = 45.6, so 45. Volume 0 is off that
    // line, with 63 where it would give 48.
    const struct {
        int volume, card0, card1;
    } cases[] = {{-2, 63, 0}, {0, 63, 0}, {1, 45, 8}, {10, 24, 87}, {19, 2, 166}, {20, 0, 175}, {25, 0, 175}};
    // The second card is written only while this file exists, so it must be there before the first
    // volume is set.
    sandbox::writeFile("/dev/dsp1", "");
    for (const auto &c : cases) {
        EXPECT_EQ(volumeToCard0Value(c.volume), c.card0) << c.volume;
        EXPECT_EQ(volumeToCard1Value(c.volume), c.card1) << c.volume;
        sunxi_set_volume(c.volume);
        EXPECT_EQ(sandbox::mixerValues(0, 3), (std::vector<int>{c.card0, c.card0})) << c.volume;
        EXPECT_EQ(sandbox::mixerValues(1, 9), (std::vector<int>{c.card1, c.card1})) << c.volume;
    }
    sandbox::removeFile("/dev/dsp1");
}

TEST(Volume, SecondCardOnlyWhileItsDeviceIsThere)
{
    sandbox::removeFile("/dev/dsp1");
    // Volume 20 would put 175 here, so a 5 still in both channels shows that the card was left
    // alone.
    sandbox::writeFile("/var/lib/orvani-host/alsa/card1/ctl9", "5\n5\n");
    sunxi_set_volume(20);
    EXPECT_EQ(sandbox::mixerValues(0, 3), (std::vector<int>{0, 0}));
    EXPECT_EQ(sandbox::mixerValues(1, 9), (std::vector<int>{5, 5}));
}

TEST(Volume, BluetoothAudioFollowsWhileAControlIsKnown)
{
    // Calls recorded earlier would otherwise count against the empty list expected below.
    sandbox::clearFakeCalls();
    sandbox::removeFile(BT_ALSA_CONTROL_FILE);
    sunxi_set_volume(10);
    EXPECT_TRUE(sandbox::fakeCalls("amixer").empty());

    // Only the first line of the file is the control's name; the second one must not reach amixer.
    // The spaces in the name stay within one argument, as no shell splits it. The 63 is on a scale
    // of its own, as the cards get 24 and 87 at volume 10.
    sandbox::writeFile(BT_ALSA_CONTROL_FILE, "Headset - A2DP\nignored");
    sunxi_set_volume(10);
    auto calls = sandbox::fakeCalls("amixer");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"-D", "bluealsa", "sset", "Headset - A2DP", "63"}));
}

TEST(Volume, DetectsTheLastBluetoothControlName)
{
    // Two lines here hold a complete name and the last one wins. Its name runs to the closing
    // quote, past the apostrophe in "Phone's".
    sandbox::setFakeOutput("amixer", "Simple mixer control 'Speaker',0\n"
                                     "  Capabilities: pvolume\n"
                                     "Simple mixer control 'Broken,0\n"
                                     "Simple mixer control 'Phone's - A2DP',0\n");
    detectBtAlsaControl();
    EXPECT_EQ(sandbox::readFile(BT_ALSA_CONTROL_FILE), "Phone's - A2DP");
    auto calls = sandbox::fakeCalls("amixer");
    ASSERT_FALSE(calls.empty());
    // Only the newest call is compared, because the list may still hold calls recorded before this
    // test.
    EXPECT_EQ(calls.back(), (std::vector<std::string>{"scontents", "-D", "bluealsa"}));

    clearBtAlsaControl();
    EXPECT_FALSE(sandbox::fileExists(BT_ALSA_CONTROL_FILE));
    // The control file was removed just above, so if it exists after this detection, a name was
    // taken from the line without a closing quote.
    sandbox::setFakeOutput("amixer", "Simple mixer control 'NoClose,0\n");
    detectBtAlsaControl();
    EXPECT_FALSE(sandbox::fileExists(BT_ALSA_CONTROL_FILE));
}

TEST(Backlight, LevelsMapToRawValuesOnTheDisplayDriver)
{
    // Levels 0 to 10 spread evenly over 4 to 220, which is 21.6 a step, cut to a whole number:
    // level 3 is 4 + 64.8 = 68.8, so 68. Even the lowest level stays above 0.
    const int raw[] = {4, 25, 47, 68, 90, 112, 133, 155, 176, 198, 220};
    for (int level = 0; level <= 10; ++level)
        EXPECT_EQ(brightnessLevelToRaw(level), raw[level]) << level;
    EXPECT_EQ(brightnessLevelToRaw(11), 220);
    EXPECT_EQ(brightnessLevelToRaw(-3), 4);

    EXPECT_EQ(setLCDBrightness(11), 0);
    EXPECT_EQ(sandbox::dispRequests().back(), "lcd_set_brightness 220");
    EXPECT_EQ(getLCDBrightness(), 220);
    // The raw setter goes past the level table, so it can reach 0, which no level gives.
    EXPECT_EQ(setLCDBrightnessRaw(0), 0);
    EXPECT_EQ(getLCDBrightness(), 0);
}

TEST(DisplayColour, SettersClampStoreAndWrite)
{
    // The getter returns the clamped level, while the attribute gets a value computed from it.
    // Three of the settings write ten times the level, so brightness 11 is stored as 10 and
    // written as 100. Colour temperature writes level * 5 - 50, so 25 is stored as 20 and written
    // as 50. Colour brightness stops at 1 at the low end, where saturation and temperature go down
    // to 0.
    const struct {
        int (*setter)(int);
        int (*getter)();
        const char *attr;
        int level, stored;
        const char *written;
    } cases[] = {
        {setColorBrightness, getColorBrightness, "enhance_bright", 0, 1, "10"},
        {setColorBrightness, getColorBrightness, "enhance_bright", 11, 10, "100"},
        {setContrast, getContrast, "enhance_contrast", 7, 7, "70"},
        {setColorTemperature, getColorTemperature, "color_temperature", 0, 0, "-50"},
        {setColorTemperature, getColorTemperature, "color_temperature", 20, 20, "50"},
        {setColorTemperature, getColorTemperature, "color_temperature", 25, 20, "50"},
        {setSaturation, getSaturation, "enhance_saturation", -1, 0, "0"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.setter(c.level), 0);
        EXPECT_EQ(c.getter(), c.stored) << c.attr << " " << c.level;
        EXPECT_EQ(sandbox::readFile(kAttr + c.attr), c.written) << c.attr << " " << c.level;
    }
}

TEST(Leds, EffectFilesGetTheirValues)
{
    // The duration comes before the cycle count in the arguments; the two differ here so that a
    // swap would show in the files.
    EXPECT_EQ(setLEDLR("ff8800", 500, 1), 0);
    EXPECT_EQ(sandbox::readFile(kLed + "effect_enable"), "1");
    EXPECT_EQ(sandbox::readFile(kLed + "effect_rgb_hex_lr"), "ff8800");
    EXPECT_EQ(sandbox::readFile(kLed + "effect_cycles_lr"), "1");
    EXPECT_EQ(sandbox::readFile(kLed + "effect_duration_lr"), "500");
    setLEDEffectLR(5);
    setLEDEffectM(0);
    EXPECT_EQ(sandbox::readFile(kLed + "effect_lr"), "5");
    EXPECT_EQ(sandbox::readFile(kLed + "effect_m"), "0");
    // The result is the value written, not a status: four for each level. Level 12 counts as 10
    // and gives 40, while -1 goes through as -4.
    EXPECT_EQ(setLEDScaleMax(12), 40);
    EXPECT_EQ(sandbox::readFile(kLed + "max_scale"), "40");
    EXPECT_EQ(setLEDScaleMax(-1), -4);
    EXPECT_EQ(sandbox::readFile(kLed + "max_scale"), "-4");
}

TEST(Rumble, VoltageByLevelAndMotorSwitch)
{
    // The steps are uneven (500000 from level 2 to 3, but 300000 from 3 to 4), so every level has
    // its own row. Levels below 0 act as 0 and levels above 5 act as 5.
    const struct {
        int level;
        const char *voltage;
    } cases[] = {{-2, "500000"}, {0, "500000"}, {1, "2000000"}, {2, "2500000"},
                 {3, "3000000"}, {4, "3300000"}, {5, "3500000"}, {9, "3500000"}};
    for (const auto &c : cases) {
        setRumbleVoltage(c.level);
        EXPECT_EQ(sandbox::readFile("/sys/class/motor/voltage"), c.voltage) << c.level;
    }
    setRumble(true);
    EXPECT_EQ(sandbox::readFile("/sys/class/gpio/gpio227/value"), "1");
    setRumble(false);
    EXPECT_EQ(sandbox::readFile("/sys/class/gpio/gpio227/value"), "0");
}

TEST(PowerSupply, BatteryAndChargerAttributes)
{
    const std::string battery = "/sys/class/power_supply/axp2202-battery/";
    sandbox::writeFile(battery + "status", "Charging\n");
    sandbox::writeFile(battery + "capacity", "57\n");
    sandbox::writeFile("/sys/class/power_supply/axp2202-usb/online", "1\n");
    EXPECT_TRUE(isBatteryCharging());
    EXPECT_EQ(getBatteryCapacity(), 57);
    EXPECT_TRUE(isUsbOnline());

    // This text contains "charging" too, so a search for the word that ignored letter case would
    // wrongly report a charging battery.
    sandbox::writeFile(battery + "status", "Not charging\n");
    sandbox::writeFile("/sys/class/power_supply/axp2202-usb/online", "0\n");
    EXPECT_FALSE(isBatteryCharging());
    EXPECT_FALSE(isUsbOnline());

    // With the attributes gone the answers are false and 0. The capacity was 57 before, so the 0
    // also shows that no earlier reading is kept.
    sandbox::removeFile(battery + "status");
    sandbox::removeFile(battery + "capacity");
    sandbox::removeFile("/sys/class/power_supply/axp2202-usb/online");
    EXPECT_FALSE(isBatteryCharging());
    EXPECT_EQ(getBatteryCapacity(), 0);
    EXPECT_FALSE(isUsbOnline());
}

TEST(Gpio, Switch243)
{
    sandbox::writeFile("/sys/class/gpio/gpio243/value", "1\n");
    EXPECT_EQ(readGpio243Value(), 1);
    // A missing file gives -1, which a caller can tell from a switch that reads 0.
    sandbox::removeFile("/sys/class/gpio/gpio243/value");
    EXPECT_EQ(readGpio243Value(), -1);
}

TEST(DisplayLayer, AlphaModeFollowsTheFlag)
{
    // One call makes three requests: it reads the layer's settings, writes them back with the
    // alpha mode changed, and reads them again. They are counted from the end of the log because
    // earlier requests may come before them. The mode is the inverse of the flag: 1 gives
    // alpha_mode 0, and 0 gives alpha_mode 1.
    setUILayerTransparent(1);
    auto log = sandbox::dispRequests();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 3], "layer_get channel=1 layer=0");
    EXPECT_EQ(log[log.size() - 2], "layer_set channel=1 layer=0 enable=0 alpha_mode=0 alpha_value=255 zorder=0 win=0,0,0,0 addr=0x0");
    EXPECT_EQ(log[log.size() - 1], "layer_get channel=1 layer=0");
    setUILayerTransparent(0);
    log = sandbox::dispRequests();
    EXPECT_EQ(log[log.size() - 2], "layer_set channel=1 layer=0 enable=0 alpha_mode=1 alpha_value=255 zorder=0 win=0,0,0,0 addr=0x0");
}

} // namespace
