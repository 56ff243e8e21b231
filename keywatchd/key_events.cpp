#include "key_events.h"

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
constexpr int KEY_L2 = 312;
constexpr int KEY_R2 = 313;
constexpr int KEY_SELECT = 314;
constexpr int KEY_START = 315;
constexpr int KEY_MENU = 316;

// Stick noise: small values and small moves are no activity.
constexpr int kStickRest = 9999;
constexpr int kStickJitter = 999;
constexpr int kTriggerPressed = 128;

std::atomic<bool> sGrabChanged{false};
int sLastAbsValue = 0;
int sSelectHeld = 0;
int sStartHeld = 0;
int sMenuHeld = 0;

bool isStickAxis(int code)
{
    return code == 0 || code == 1 || code == 3 || code == 4;
}

// The kernel dropped events: any release may be among them, so nothing is
// taken as held any more.
void forgetHeldKeys()
{
    oprintf("events dropped, release every key\n");
    sSelectHeld = sStartHeld = sMenuHeld = 0;
    combo_clear_held();
    press_clear_all();
}

void handleBacklightKey(int code, int value)
{
    if (sStartHeld && !sSelectHeld && !screen_panel_off() && value != 0)
        backlight_step(code);
}
} // namespace

void key_events_note_grab_change()
{
    sGrabChanged = true;
}

void handle_input_event(int type, int code, int value)
{
    if (sGrabChanged.exchange(false))
        sSelectHeld = sStartHeld = sMenuHeld = 0;

    if (type == EV_SYNC) {
        if (code == SYNC_DROPPED)
            forgetHeldKeys();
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
