// The setting handlers against the slots, the globals and the device files
// of the sandbox: ranges, steps, the texts the rows show and the effects.
#include "common/device_control.h"
#include "common/settings_store.h"
#include "deskui/settings/switch_handlers.h"
#include "deskui/settings/value_handlers.h"
#include "deskui/shell/command_codes.h"
#include "sandbox_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {
// Drives each setting handler with key codes or switch values and looks at three places: the
// shared slot or global, the text for the row, and the device file or mixer control. The fixture
// connects the shared memory first, since the slot helpers and the handlers both go through
// gShmInfo. Most tests store a starting value, send one key and compare, with tables holding the
// cases. Slots and globals are not put back in general, so a test sets the ones it depends on
// itself.
const char kAttrs[] = "/sys/devices/virtual/disp/disp/attr/";
const char kLedScale[] = "/sys/class/led_anim/max_scale";
const char kHotkeyFile[] = "/tmp/orvani_osd/hotkeyshow";

int slot(int number)
{
    // Reads the shared memory directly, so the checks don't rely on the handler's own view of its
    // value.
    return GetKeyShm(&gShmInfo, number);
}

void setSlot(int number, int value)
{
    SetKeyShm(&gShmInfo, number, value);
}

std::string attribute(const char *name)
{
    return sandbox::readFile(std::string(kAttrs) + name);
}

// Every channel of a mixer control holds the value (and there is one).
bool allAre(const std::vector<int> &values, int value)
{
    // An empty list would otherwise pass the loop below, and a control that is absent would look
    // correct.
    if (values.empty())
        return false;
    for (int v : values)
        if (v != value)
            return false;
    return true;
}

class Handlers : public testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs with an
    // unconnected gShmInfo.
    void SetUp() override { ASSERT_EQ(InitKeyShm(&gShmInfo), 0); }
};

// One step of a slot-backed value handler: stored before, key, stored
// after and the text shown then.
struct SlotStep {
    const char *what;
    // Returns a newly allocated handler that the caller owns; the loop puts it in a unique_ptr.
    // Each row of the table thus starts with a fresh object.
    std::function<ValueHandler *()> make;
    int slotNumber;
    int before;
    int key;
    int after;
    const char *shown;
};

TEST_F(Handlers, SlotValuesStepAndStopAtTheirEnds)
{
    // The arguments are the slot, the highest value and the effect to run after a step. Music
    // volume passes no effect, so the handler has to cope with a null one.
    auto brightness = [] { return new ShmValueHandler(SLOT_BRIGHTNESS, 10, applyBacklight); };
    auto bgm = [] { return new ShmValueHandler(SLOT_BGM_VOLUME, 20, nullptr); };
    auto volume = [] { return new VolumeHandler(); };
    auto keymap = [] { return new KeymapHandler(); };
    auto confirm = [] { return new ConfirmationButtonHandler(); };
    auto shortcut = [] { return new OSDShortcutHandler(); };
    // Values stop at their ends here instead of wrapping. A brightness stored as 40 gives 10 on
    // LEFT, not 9, because the step to 39 comes first and the limit after it. Confirm swap is a
    // toggle that treats a value other than 0 as on: LEFT takes 0 to 1, and RIGHT takes 1 or 5 to
    // 0. The last shortcut, 21, stands for OFF.
    const SlotStep steps[] = {
        {"brightness up", brightness, SLOT_BRIGHTNESS, 6, CODE_RIGHT, 7, "7/10"},
        {"brightness at 10", brightness, SLOT_BRIGHTNESS, 10, CODE_RIGHT, 10, "10/10"},
        {"brightness at 0", brightness, SLOT_BRIGHTNESS, 0, CODE_LEFT, 0, "0/10"},
        {"brightness stored above", brightness, SLOT_BRIGHTNESS, 40, CODE_LEFT, 10, "10/10"},
        {"music volume down", bgm, SLOT_BGM_VOLUME, 10, CODE_LEFT, 9, "9/20"},
        {"music volume at 20", bgm, SLOT_BGM_VOLUME, 20, CODE_RIGHT, 20, "20/20"},
        {"volume at 20", volume, SLOT_VOLUME, 20, CODE_RIGHT, 20, "20/20"},
        {"volume at 0", volume, SLOT_VOLUME, 0, CODE_LEFT, 0, "0/20"},
        {"volume up", volume, SLOT_VOLUME, 14, CODE_RIGHT, 15, "15/20"},
        {"keymap to rotated", keymap, SLOT_KEYMAP, 0, CODE_RIGHT, 1, "rotate90"},
        {"keymap at 1", keymap, SLOT_KEYMAP, 1, CODE_RIGHT, 1, "rotate90"},
        {"keymap at 0", keymap, SLOT_KEYMAP, 0, CODE_LEFT, 0, "default"},
        {"confirm swap on", confirm, SLOT_CONFIRM_SWAP, 0, CODE_LEFT, 1, "B"},
        {"confirm swap off", confirm, SLOT_CONFIRM_SWAP, 1, CODE_RIGHT, 0, "A"},
        {"confirm from odd value", confirm, SLOT_CONFIRM_SWAP, 5, CODE_RIGHT, 0, "A"},
        {"shortcut at OFF", shortcut, SLOT_OSD_SHORTCUT, 21, CODE_RIGHT, 21, "OFF"},
        {"shortcut at first", shortcut, SLOT_OSD_SHORTCUT, 0, CODE_LEFT, 0, "MENU+SELECT"},
        {"shortcut up", shortcut, SLOT_OSD_SHORTCUT, 10, CODE_RIGHT, 11, "SELECT+START"},
    };
    for (const SlotStep &step : steps) {
        SCOPED_TRACE(step.what);
        std::unique_ptr<ValueHandler> handler(step.make());
        // The slot is set after the handler was made, so a handler that cached the value in its
        // constructor would fail here.
        setSlot(step.slotNumber, step.before);
        handler->changeValue(step.key);
        EXPECT_EQ(slot(step.slotNumber), step.after);
        EXPECT_STREQ(handler->getShowValue(), step.shown);
        EXPECT_TRUE(handler->saveValue());
    }
}

TEST_F(Handlers, OtherKeysChangeNoValue)
{
    setSlot(SLOT_KEYMAP, 1);
    setSlot(SLOT_CONFIRM_SWAP, 0);
    setSlot(SLOT_DIM_TIME, 300);
    KeymapHandler keymap;
    ConfirmationButtonHandler confirm;
    DimTimeHandler dim;
    // None of these is LEFT or RIGHT. Confirm swap is the telling case, since a toggle that
    // ignored which key came would flip on each of them.
    for (int key : {CODE_A, CODE_B, CODE_UP, CODE_START}) {
        keymap.changeValue(key);
        confirm.changeValue(key);
        dim.changeValue(key);
    }
    EXPECT_EQ(slot(SLOT_KEYMAP), 1);
    EXPECT_EQ(slot(SLOT_CONFIRM_SWAP), 0);
    EXPECT_EQ(slot(SLOT_DIM_TIME), 300);
}

TEST_F(Handlers, ShownTextsOutsideTheRanges)
{
    setSlot(SLOT_KEYMAP, 7);
    EXPECT_STREQ(KeymapHandler().getShowValue(), "unknown");
    // 22 is the first number past OFF at 21, and -1 below covers the other side; both must be
    // caught before the number picks a name.
    setSlot(SLOT_OSD_SHORTCUT, 22);
    EXPECT_STREQ(OSDShortcutHandler().getShowValue(), "unknown");
    setSlot(SLOT_OSD_SHORTCUT, -1);
    EXPECT_STREQ(OSDShortcutHandler().getShowValue(), "unknown");
}

TEST_F(Handlers, BacklightFollowsEveryStepEvenAtTheBottom)
{
    // Removes earlier requests, so the count of two further down covers only this test's steps.
    sandbox::removeFile("/var/lib/orvani-host/disp.log");
    ShmValueHandler handler(SLOT_BRIGHTNESS, 10, applyBacklight);
    setSlot(SLOT_BRIGHTNESS, 1);
    // The first LEFT takes 1 to 0; the second finds nothing left to lower and must still send the
    // level to the display.
    handler.changeValue(CODE_LEFT);
    handler.changeValue(CODE_LEFT);
    std::vector<std::string> requests;
    for (const std::string &line : sandbox::dispRequests())
        if (line.rfind("lcd_set_brightness", 0) == 0)
            requests.push_back(line);
    // The expected raw number comes from the program's own conversion, so this checks which level
    // is sent and not how levels map to raw values.
    std::string bottom = "lcd_set_brightness " + std::to_string(brightnessLevelToRaw(0));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], bottom);
    EXPECT_EQ(requests[1], bottom);
    EXPECT_EQ(slot(SLOT_BRIGHTNESS), 0);
}

TEST_F(Handlers, VolumeUnmutesAndSetsBothCards)
{
    // At 20 the volume cannot rise, yet RIGHT must still clear the mute slot and set the mixer.
    // Tying those effects to a changed value would leave the device muted.
    setSlot(SLOT_VOLUME, 20);
    setSlot(SLOT_MUTE, 1);
    VolumeHandler handler;
    handler.changeValue(CODE_RIGHT);
    EXPECT_EQ(slot(SLOT_VOLUME), 20);
    EXPECT_EQ(slot(SLOT_MUTE), 0);
    EXPECT_TRUE(allAre(sandbox::mixerValues(0, 3), volumeToCard0Value(20)));

    handler.changeValue(CODE_LEFT);
    std::vector<int> card0 = sandbox::mixerValues(0, 3);
    ASSERT_FALSE(card0.empty());
    EXPECT_TRUE(allAre(card0, volumeToCard0Value(19)));
    // The second sound card is optional, and its control is compared only where the device exists.
    if (sandbox::fileExists("/dev/dsp1")) {
        EXPECT_TRUE(allAre(sandbox::mixerValues(1, 9), volumeToCard1Value(19)));
    }
}

TEST_F(Handlers, DimTimeStepsThroughItsTable)
{
    struct Step {
        int stored, left, right;
    };
    // The times form a ring: 120, 300, 600, 900, 1800, then -1 for never, and back to 120. Other
    // negative numbers act like -1. A stored 301 steps as 300 does, to 120 or 600, while 0 and 60,
    // which lie below the first entry, go to -1 either way.
    const Step table[] = {
        {-1, 1800, 120}, {-5, 1800, 120}, {120, -1, 300},  {300, 120, 600}, {600, 300, 900},
        {900, 600, 1800}, {1800, 900, -1}, {60, -1, -1},    {0, -1, -1},    {301, 120, 600},
    };
    for (const Step &step : table) {
        SCOPED_TRACE(step.stored);
        EXPECT_EQ(DimTimeHandler::nextDimTime(step.stored, CODE_LEFT), step.left);
        EXPECT_EQ(DimTimeHandler::nextDimTime(step.stored, CODE_RIGHT), step.right);
    }

    // RIGHT from the default goes round the whole list and back.
    DimTimeHandler handler;
    setSlot(SLOT_DIM_TIME, 300);
    std::vector<int> seen;
    std::vector<std::string> shown;
    // Six steps for six entries, so the last one must land on the 300 it started from.
    for (int i = 0; i < 6; ++i) {
        handler.changeValue(CODE_RIGHT);
        seen.push_back(slot(SLOT_DIM_TIME));
        shown.push_back(handler.getShowValue());
    }
    EXPECT_EQ(seen, (std::vector<int>{600, 900, 1800, -1, 120, 300}));
    EXPECT_EQ(shown, (std::vector<std::string>{"10 Minutes", "15 Minutes", "30 Minutes", "Never", "2 Minutes",
                                               "5 Minutes"}));
}

TEST_F(Handlers, ShortcutPublishesTheNameWithoutALineEnd)
{
    sandbox::removeFile(kHotkeyFile);
    // A folder can only be removed once it is empty, hence the file goes first. The handler then
    // has to create the folder before it can publish the name.
    rmdir("/tmp/orvani_osd");
    OSDShortcutHandler handler;
    setSlot(SLOT_OSD_SHORTCUT, 21);
    // The value is already at its end and stays 21, but the name must be published all the same.
    handler.changeValue(CODE_RIGHT);
    // Compares the whole content, so a trailing line feed would fail.
    EXPECT_EQ(sandbox::readFile(kHotkeyFile), "OFF");
    EXPECT_EQ(slot(SLOT_OSD_SHORTCUT), 21);
    handler.changeValue(CODE_LEFT);
    EXPECT_EQ(sandbox::readFile(kHotkeyFile), "MENU+L2+R2");
    EXPECT_EQ(slot(SLOT_OSD_SHORTCUT), 20);
}

TEST_F(Handlers, UseJoystickWrapsBothWays)
{
    UIUseJoystickHandler handler;
    struct Step {
        int before, key, after;
        const char *shown;
    };
    // Unlike the keymap, this value runs round: 3 goes to 0 on RIGHT and 0 to 3 on LEFT. A stored
    // 9 also goes to 0 on RIGHT.
    const Step table[] = {
        {3, CODE_RIGHT, 0, "Off"},
        {0, CODE_LEFT, 3, "Left Joystick/Right Joystick"},
        {1, CODE_RIGHT, 2, "Right Joystick"},
        {2, CODE_LEFT, 1, "Left Joystick"},
        {9, CODE_RIGHT, 0, "Off"},
    };
    for (const Step &step : table) {
        SCOPED_TRACE(step.before);
        gUseJoystick = step.before;
        handler.changeValue(step.key);
        EXPECT_EQ(gUseJoystick, step.after);
        EXPECT_STREQ(handler.getShowValue(), step.shown);
    }
    // The text for an unknown value is asked for without a key press, since a step would bring the
    // value back into range.
    gUseJoystick = 5;
    EXPECT_STREQ(handler.getShowValue(), "unknown");
    gUseJoystick = 1;
}

TEST_F(Handlers, ColourLevelsWriteTheirAttributeAtEveryKey)
{
    struct Step {
        const char *what;
        std::function<ValueHandler *()> make;
        // Colour levels are stored through their own setters, not through a slot number, so each
        // row carries the setter to use.
        std::function<void(int)> store;
        int before, key;
        const char *attr;
        const char *written;
        const char *shown;
    };
    // Temperature writes five times the distance from the middle level 10, so 0 gives -50, 10
    // gives 0 and 20 gives 50. The other three write ten times the level. Contrast and exposure
    // stop at 1, saturation at 0.
    const Step table[] = {
        {"temperature to neutral", [] { return new ColorTemperatureHandler(); }, setColorTemperature, 9,
         CODE_RIGHT, "color_temperature", "0", "10/20"},
        {"temperature at 0", [] { return new ColorTemperatureHandler(); }, setColorTemperature, 0, CODE_LEFT,
         "color_temperature", "-50", "0/20"},
        {"temperature at 20", [] { return new ColorTemperatureHandler(); }, setColorTemperature, 20, CODE_RIGHT,
         "color_temperature", "50", "20/20"},
        {"contrast at 1", [] { return new ColorContrastHandler(); }, setContrast, 1, CODE_LEFT, "enhance_contrast",
         "10", "1/10"},
        {"contrast at 10", [] { return new ColorContrastHandler(); }, setContrast, 10, CODE_RIGHT,
         "enhance_contrast", "100", "10/10"},
        {"saturation at 0", [] { return new ColorSaturationHandler(); }, setSaturation, 0, CODE_LEFT,
         "enhance_saturation", "0", "0/10"},
        {"saturation up", [] { return new ColorSaturationHandler(); }, setSaturation, 5, CODE_RIGHT,
         "enhance_saturation", "60", "6/10"},
        {"exposure at 1", [] { return new ColorBrightnessHandler(); }, setColorBrightness, 1, CODE_LEFT,
         "enhance_bright", "10", "1/10"},
        {"exposure down", [] { return new ColorBrightnessHandler(); }, setColorBrightness, 5, CODE_LEFT,
         "enhance_bright", "40", "4/10"},
    };
    for (const Step &step : table) {
        SCOPED_TRACE(step.what);
        std::unique_ptr<ValueHandler> handler(step.make());
        step.store(step.before);
        // Written after the level is stored, so whatever the setter did to the attribute is
        // covered up. At an end, where the level does not move, only a real write by the handler
        // replaces this text.
        sandbox::writeFile(std::string(kAttrs) + step.attr, "untouched");
        handler->changeValue(step.key);
        EXPECT_EQ(attribute(step.attr), step.written);
        EXPECT_STREQ(handler->getShowValue(), step.shown);
    }
}

TEST_F(Handlers, LedSwitchWritesTheScaleOfTheLevel)
{
    struct Step {
        int level;
        bool on;
        const char *scale;
    };
    // The scale is four times the level, with levels above 10 counted as 10: 7 gives 28 and 12
    // gives 40. Switched off, it is 0 whatever the level.
    const Step table[] = {{7, true, "28"}, {12, true, "40"}, {10, true, "40"}, {7, false, "0"}, {0, true, "0"}};
    LEDSwitch led;
    for (const Step &step : table) {
        SCOPED_TRACE(step.level);
        setSlot(SLOT_LED_VALUE, step.level);
        // The slot starts as the opposite of the wanted state, so setValue() has to change it.
        setSlot(SLOT_LED_SWITCH, step.on ? 0 : 1);
        led.setValue(step.on);
        EXPECT_EQ(sandbox::readFile(kLedScale), step.scale);
        EXPECT_EQ(slot(SLOT_LED_SWITCH), step.on ? 1 : 0);
        EXPECT_EQ(led.getValue(), step.on);
    }
}

TEST_F(Handlers, LedLevelFollowsTheSwitch)
{
    ShmValueHandler level(SLOT_LED_VALUE, 10, applyLedBrightness);
    setSlot(SLOT_LED_SWITCH, 1);
    setSlot(SLOT_LED_VALUE, 6);
    level.changeValue(CODE_RIGHT);
    EXPECT_EQ(slot(SLOT_LED_VALUE), 7);
    EXPECT_EQ(sandbox::readFile(kLedScale), "28");
    // Changes only the slot, so the scale file still holds 28 from the step before. The 0 expected
    // below must therefore come from the next key, which raises the stored level to 8 but keeps
    // the light dark.
    setSlot(SLOT_LED_SWITCH, 0);
    level.changeValue(CODE_RIGHT);
    EXPECT_EQ(slot(SLOT_LED_VALUE), 8);
    EXPECT_EQ(sandbox::readFile(kLedScale), "0");
}

TEST_F(Handlers, SwitchesOnSlotsAndGlobals)
{
    NetplaySwitch netplay;
    setSlot(SLOT_NETPLAY, 0);
    netplay.setValue(true);
    EXPECT_EQ(slot(SLOT_NETPLAY), 1);
    EXPECT_TRUE(netplay.getValue());
    netplay.setValue(false);
    EXPECT_EQ(slot(SLOT_NETPLAY), 0);

    int flag = 7; // not 1: reads as off
    // The switch works through the pointer it is given, so the variable has to outlive it. Only 1
    // reads as on, and setValue() writes exactly 1 or 0.
    GlobalIntSwitch global(&flag);
    EXPECT_FALSE(global.getValue());
    global.setValue(true);
    EXPECT_EQ(flag, 1);
    global.setValue(false);
    EXPECT_EQ(flag, 0);

    BackToTabSwitch focus;
    focus.setValue(false);
    EXPECT_EQ(gAllowFocusOnTab, 0);
    EXPECT_FALSE(focus.getValue());
    focus.setValue(true);
    EXPECT_EQ(gAllowFocusOnTab, 1);
}
} // namespace
