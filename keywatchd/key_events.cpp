#include "key_events.h"

#include "input_devices.h"
#include "key_combo.h"
#include "power_key.h"
#include "press_times.h"
#include "screen_power.h"
#include "volume_keys.h"

#include "common/logger.h"

#include <atomic>
#include <cstdlib>

namespace {
constexpr int EV_SYNC = 0;
constexpr int EV_KEY_EVENT = 1;
constexpr int EV_ABSOLUTE = 3;
constexpr int SYNC_DROPPED = 3;

constexpr int KEY_VOLUME_DOWN = 114;
constexpr int KEY_VOLUME_UP = 115;
constexpr int KEY_POWER_BUTTON = 116;
constexpr int KEY_L = 310;
constexpr int KEY_R = 311;
constexpr int KEY_L2 = INPUT_KEY_L2;
constexpr int KEY_R2 = INPUT_KEY_R2;
constexpr int KEY_SELECT = 314;
constexpr int KEY_START = 315;
constexpr int KEY_MENU = 316;

// Stick noise: small values and small moves are no activity.
constexpr int kStickRest = 9999;
constexpr int kStickJitter = 999;
constexpr int kTriggerPressed = INPUT_TRIGGER_PRESSED;

std::atomic<bool> sGrabChanged{false};
int sLastAbsValue = 0;
int sSelectHeld = 0;
int sStartHeld = 0;
int sMenuHeld = 0;

bool isStickAxis(int code)
{
    return code == 0 || code == 1 || code == 3 || code == 4;
}

// Any release may have been lost (the kernel dropped events, or another
// program held the grab), so nothing is taken as held any more.
void forgetHeldKeys(const char *why)
{
    oprintf("%s, release every key\n", why);
    sSelectHeld = sStartHeld = sMenuHeld = 0;
    combo_clear_held();
    press_clear_all();
    devices_forget_held_keys();
}

void handleBacklightKey(int code, int value)
{
    if (sStartHeld && !sSelectHeld && !screen_panel_off() && value != 0)
        backlight_step(code);
}
} // namespace

void key_events_note_grab_change()
{
    // While another program holds the grab no event reaches us, so the press
    // times go at once: a volume key would repeat and a power key end the
    // game for as long as the grab lasts.
    press_clear_all();
    sGrabChanged = true;
}

void key_events_release_lost_key(int code)
{
    // Released, not acted on: a device that goes is no key press, so a
    // short power press does not toggle the panel and a complete combination
    // does not open the quick menu.
    switch (code) {
    case KEY_VOLUME_DOWN:
        press_take(PRESS_VOLUME_DOWN);
        break;
    case KEY_VOLUME_UP:
        press_take(PRESS_VOLUME_UP);
        break;
    case KEY_POWER_BUTTON:
        press_take(PRESS_POWER);
        break;
    case KEY_SELECT:
        sSelectHeld = 0;
        break;
    case KEY_START:
        sStartHeld = 0;
        break;
    case KEY_MENU:
        sMenuHeld = 0;
        break;
    default:
        break;
    }
    combo_forget_key(code);
}

void handle_input_event(int type, int code, int value)
{
    if (sGrabChanged.exchange(false))
        forgetHeldKeys("input grab changed");

    if (type == EV_SYNC) {
        if (code == SYNC_DROPPED)
            forgetHeldKeys("events dropped");
        return;
    }
    if (type == EV_ABSOLUTE && isStickAxis(code)) {
        bool noise = (value >= -kStickRest && value <= kStickRest) || std::abs(value - sLastAbsValue) <= kStickJitter;
        sLastAbsValue = value;
        if (noise)
            return;
    } else if (type == EV_ABSOLUTE) {
        sLastAbsValue = value;
    }

    if (code != KEY_POWER_BUTTON)
        screen_note_activity(type, code, value);

    if (type == EV_ABSOLUTE) {
        if (code == 2)
            track_key_state(KEY_L2, value > kTriggerPressed);
        else if (code == 5)
            track_key_state(KEY_R2, value > kTriggerPressed);
        return;
    }
    if (type != EV_KEY_EVENT || code == 0)
        return;
    track_key_state(code, value);
    if (code == KEY_POWER_BUTTON) {
        power_key_event(value);
        return;
    }

    switch (code) {
    case KEY_VOLUME_DOWN:
    case KEY_VOLUME_UP:
        volume_key(code, value);
        break;
    case KEY_L:
    case KEY_R:
        handleBacklightKey(code, value);
        break;
    case KEY_SELECT:
        if (!screen_panel_off()) {
            sSelectHeld = value != 0;
            oprintf("select_pressed %d, menu_pressed %d\n", sSelectHeld, sMenuHeld);
        }
        break;
    case KEY_START:
        if (!screen_panel_off())
            sStartHeld = value != 0;
        break;
    case KEY_MENU:
        if (!screen_panel_off()) {
            sMenuHeld = value != 0;
            oprintf("menu_pressed %d, select_pressed %d\n", sMenuHeld, sSelectHeld);
        }
        break;
    default:
        break;
    }
}
