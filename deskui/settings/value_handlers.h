#pragma once
// The value handlers of the settings pages: each binds a row to a shared
// setting slot, a program global or a display attribute, applies a step at
// once and gives the text the row shows.
#include "deskui/settings/setting_handler.h"

// A slot stepped between 0 and a maximum (clamped), shown "value/maximum";
// the callback, when set, applies the new value (backlight, LED level,
// music volume, rumble).
class ShmValueHandler : public ValueHandler {
public:
    typedef void (*Callback)(int value);

    ShmValueHandler(int slot, int maximum, Callback callback) : mSlot(slot), mMaximum(maximum), mCallback(callback) {}
    void changeValue(int key) override;
    const char *getShowValue() override;

private:
    int mSlot;
    int mMaximum;
    Callback mCallback;
    char mText[32] = "";
};

// The volume, slot 0 (0..20): also unmutes and sets both sound cards.
class VolumeHandler : public ValueHandler {
public:
    void changeValue(int key) override;
    const char *getShowValue() override;

private:
    char mText[32] = "";
};

// The idle time before the screen dims, slot 13 in seconds; never (-1),
// 2, 5, 10, 15 or 30 minutes, wrapping.
class DimTimeHandler : public ValueHandler {
public:
    void changeValue(int key) override;
    const char *getShowValue() override;
    // The seconds one step away from stored.
    static int nextDimTime(int stored, int key);

private:
    char mText[128] = "";
};

// The button layout, slot 2: default or rotated.
class KeymapHandler : public ValueHandler {
public:
    void changeValue(int key) override;
    const char *getShowValue() override;
};

// The confirm-button swap, slot 19: either key toggles; shows the confirm button.
class ConfirmationButtonHandler : public ValueHandler {
public:
    void changeValue(int key) override;
    const char *getShowValue() override;
};

// The quick-menu key combination, slot 18 (0..21), published to the key
// daemon in /tmp/orvani_osd/hotkeyshow.
class OSDShortcutHandler : public ValueHandler {
public:
    void changeValue(int key) override;
    const char *getShowValue() override;
};

// The stick navigation mode gUseJoystick: off, left, right or both, wrapping.
class UIUseJoystickHandler : public ValueHandler {
public:
    void changeValue(int key) override;
    const char *getShowValue() override;
};

// The display colour enhancements: a stored level stepped within its range
// and written to its attribute at every key, also at a bound.
class ColorLevelHandler : public ValueHandler {
public:
    void changeValue(int key) override;
    const char *getShowValue() override;

protected:
    ColorLevelHandler(int (*get)(), int (*set)(int), int minimum, int maximum)
        : mGet(get), mSet(set), mMinimum(minimum), mMaximum(maximum)
    {
    }

private:
    int (*mGet)();
    int (*mSet)(int);
    int mMinimum;
    int mMaximum;
    char mText[64] = "";
};

class ColorContrastHandler : public ColorLevelHandler {
public:
    ColorContrastHandler();
};
class ColorSaturationHandler : public ColorLevelHandler {
public:
    ColorSaturationHandler();
};
class ColorBrightnessHandler : public ColorLevelHandler {
public:
    ColorBrightnessHandler();
};
class ColorTemperatureHandler : public ColorLevelHandler {
public:
    ColorTemperatureHandler();
};

// The callbacks of the slot rows.
void applyBacklight(int level);
void applyLedBrightness(int level);
void applyBgmVolume(int volume);
void applyRumbleLevel(int level);
