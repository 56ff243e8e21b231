/*
 * Turns a left or right key into a new setting value and builds the text a row shows for it. A
 * changeValue reads the current value from shared memory, a global or a getter, moves it one step
 * and stores it; some then push it on to a device. getShowValue reads the stored value afresh, so
 * a change made elsewhere shows up too. Most settings stop at their bounds, while the dim time,
 * the confirm swap and the stick mode go round. Composed texts sit in a reused buffer and hold
 * only until the next call.
 */
#include "deskui/settings/value_handlers.h"

#include "common/device_control.h"
#include "common/file_helpers.h"
#include "common/logger.h"
#include "common/settings_store.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/device_utils.h"
#include "deskui/shell/lang.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {
constexpr int kVolumeMax = 20;
constexpr int kKeymapMax = 1;
constexpr int kOsdShortcutLast = kOsdShortcutCount - 1;
constexpr int kJoystickModes = 4;
const char kHotkeyFolder[] = "/tmp/orvani_osd";
const char kHotkeyFile[] = "/tmp/orvani_osd/hotkeyshow";

// Indexes for getLangStr; they must stay in step with the order of the language strings.
enum LangIndex {
    kStrDefault = 71,
    kStrRotate90 = 72,
    kStrUnknown = 74,
    kStrOff = 105,
    kStrLeftStick = 153,
    kStrRightStick = 154,
    kStrMinutes = 188,
    kStrNever = 189,
};

// One step of a value between its bounds, stopping at them.
int clampedStep(int value, int key, int minimum, int maximum)
{
    // Other keys leave the value as it is, but the clamp below still pulls a stored value into
    // range: 25 with a maximum of 20 becomes 20.
    if (key == CODE_LEFT)
        --value;
    else if (key == CODE_RIGHT)
        ++value;
    return std::clamp(value, minimum, maximum);
}

int slot(int number)
{
    return GetKeyShm(&gShmInfo, number);
}

void setSlot(int number, int value)
{
    SetKeyShm(&gShmInfo, number, value);
}

// Published whole (never half-written) for the key daemon's once-a-second
// read; no line end.
void publishHotkey(const char *name)
{
    struct stat st;
    // A failed mkdir is not checked here, since the write below then fails too and is logged.
    if (stat(kHotkeyFolder, &st) != 0)
        mkdir(kHotkeyFolder, 0777);
    if (writeFileAtomic(kHotkeyFile, name, strlen(name), false) != 0)
        oprintf("write %s fail\n", kHotkeyFile);
}
} // namespace

void applyBacklight(int level)
{
    setLCDBrightness(level);
}

void applyLedBrightness(int level)
{
    set_led_brightness(level);
}

void applyBgmVolume(int volume)
{
    set_bgm_volume(volume);
}

void applyRumbleLevel(int level)
{
    set_rumble_level(level);
}

void ShmValueHandler::changeValue(int key)
{
    int value = clampedStep(slot(mSlot), key, 0, mMaximum);
    oprintf("%p ShmValueHandler::changeValue %d\n", static_cast<void *>(this), value);
    // Stored before the callback runs, because set_rumble_level takes its level from the slot and
    // not from its argument.
    setSlot(mSlot, value);
    if (mCallback)
        mCallback(value);
}

const char *ShmValueHandler::getShowValue()
{
    snprintf(mText, sizeof mText, "%d/%d", slot(mSlot), mMaximum);
    return mText;
}

void VolumeHandler::changeValue(int key)
{
    int old = slot(SLOT_VOLUME);
    int value = clampedStep(old, key, 0, kVolumeMax);
    if (key == CODE_LEFT)
        oprintf("val %d-> %d\n", old, value);
    else if (key == CODE_RIGHT)
        oprintf("val %d -> %d\n", old, value);
    setSlot(SLOT_VOLUME, value);
    // Any key clears the mute, even one that leaves the volume at its bound.
    setSlot(SLOT_MUTE, 0);
    sunxi_set_volume(slot(SLOT_VOLUME));
}

const char *VolumeHandler::getShowValue()
{
    snprintf(mText, sizeof mText, "%d/%d", slot(SLOT_VOLUME), kVolumeMax);
    return mText;
}

// Walks the ring -1, 120, 300, 600, 900, 1800 and back to -1. With 300 stored, right gives 600 and
// left gives 120; from 1800, right gives -1 and the next right gives 120.
int DimTimeHandler::nextDimTime(int stored, int key)
{
    if (key != CODE_LEFT && key != CODE_RIGHT)
        return stored;
    bool left = key == CODE_LEFT;
    if (stored < 0)
        return left ? 1800 : 120;
    // Whole minutes choose the case, so 330 steps like 300 (330 / 60 = 5). A time outside the
    // ring, such as 200 (200 / 60 = 3), becomes -1 on either key.
    switch (stored / 60) {
    case 2: return left ? -1 : 300;
    case 5: return left ? 120 : 600;
    case 10: return left ? 300 : 900;
    case 15: return left ? 600 : 1800;
    case 30: return left ? 900 : -1;
    default: return -1;
    }
}

void DimTimeHandler::changeValue(int key)
{
    setSlot(SLOT_DIM_TIME, nextDimTime(slot(SLOT_DIM_TIME), key));
}

const char *DimTimeHandler::getShowValue()
{
    int seconds = slot(SLOT_DIM_TIME);
    if (seconds < 0) {
        snprintf(mText, sizeof mText, "%s", getLangStr(kStrNever));
    } else {
        // A language file's string is only taken when its conversions are
        // those of the built-in one, so it is safe as a format.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        snprintf(mText, sizeof mText, getLangStr(kStrMinutes), seconds / 60);
#pragma GCC diagnostic pop
    }
    return mText;
}

void KeymapHandler::changeValue(int key)
{
    setSlot(SLOT_KEYMAP, clampedStep(slot(SLOT_KEYMAP), key, 0, kKeymapMax));
}

const char *KeymapHandler::getShowValue()
{
    switch (slot(SLOT_KEYMAP)) {
    case 0: return getLangStr(kStrDefault);
    case 1: return getLangStr(kStrRotate90);
    default: return getLangStr(kStrUnknown);
    }
}

void ConfirmationButtonHandler::changeValue(int key)
{
    // Any nonzero value counts as swapped and toggles to 0, so the slot holds just 0 or 1 after a
    // key.
    if (key == CODE_LEFT || key == CODE_RIGHT)
        setSlot(SLOT_CONFIRM_SWAP, slot(SLOT_CONFIRM_SWAP) == 0 ? 1 : 0);
}

const char *ConfirmationButtonHandler::getShowValue()
{
    return slot(SLOT_CONFIRM_SWAP) != 0 ? "B" : "A";
}

void OSDShortcutHandler::changeValue(int key)
{
    if (key != CODE_LEFT && key != CODE_RIGHT)
        return;
    int value = clampedStep(slot(SLOT_OSD_SHORTCUT), key, 0, kOsdShortcutLast);
    // The clamp keeps the index between 0 and kOsdShortcutLast, and the name goes out before the
    // slot changes. At a bound the same name is published again.
    publishHotkey(getOsdShortcutName(value));
    setSlot(SLOT_OSD_SHORTCUT, value);
}

const char *OSDShortcutHandler::getShowValue()
{
    const char *name = getOsdShortcutName(slot(SLOT_OSD_SHORTCUT));
    return name ? name : getLangStr(kStrUnknown);
}

void UIUseJoystickHandler::changeValue(int key)
{
    // Left from 0 wraps to 3 and right from 3 wraps to 0. A negative mode enters the ring at 3 on
    // left and at 0 on right.
    if (key == CODE_LEFT)
        gUseJoystick = gUseJoystick <= 0 ? kJoystickModes - 1 : gUseJoystick - 1;
    else if (key == CODE_RIGHT)
        gUseJoystick = gUseJoystick >= kJoystickModes - 1 || gUseJoystick < 0 ? 0 : gUseJoystick + 1;
}

const char *UIUseJoystickHandler::getShowValue()
{
    // Static because the handler has no buffer of its own; all instances share it.
    static char text[128];
    switch (gUseJoystick) {
    case 0: return getLangStr(kStrOff);
    case 1: return getLangStr(kStrLeftStick);
    case 2: return getLangStr(kStrRightStick);
    case 3:
        snprintf(text, sizeof text, "%s/%s", getLangStr(kStrLeftStick), getLangStr(kStrRightStick));
        return text;
    default: return getLangStr(kStrUnknown);
    }
}

void ColorLevelHandler::changeValue(int key)
{
    // The level is read back through the getter at each key, so the handler keeps no copy that
    // could go stale.
    mSet(clampedStep(mGet(), key, mMinimum, mMaximum));
}

const char *ColorLevelHandler::getShowValue()
{
    snprintf(mText, sizeof mText, "%d/%d", mGet(), mMaximum);
    return mText;
}

// Contrast and brightness start at 1, so left at 1 gives 0, which is clamped back to 1. The row
// shows only the maximum, here "1/10" at the lowest.
ColorContrastHandler::ColorContrastHandler() : ColorLevelHandler(getContrast, setContrast, 1, 10) {}
ColorSaturationHandler::ColorSaturationHandler() : ColorLevelHandler(getSaturation, setSaturation, 0, 10) {}
ColorBrightnessHandler::ColorBrightnessHandler() : ColorLevelHandler(getColorBrightness, setColorBrightness, 1, 10) {}
ColorTemperatureHandler::ColorTemperatureHandler()
    : ColorLevelHandler(getColorTemperature, setColorTemperature, 0, 20)
{
}
