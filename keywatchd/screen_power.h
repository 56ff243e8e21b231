#pragma once
// The screen's power states: on, dimmed and panel off, with the suspend taken
// from panel off. The state, the last-activity time and the last-wake time
// change only under the state lock; the hardware steps of one transition
// (backlight, volume, LEDs, radios) never interleave with another's.

#define SYSTEM_SUSPEND_FLAG "/tmp/system_suspend"
#define STAY_AWAKE_FLAG "/tmp/stay_awake"
#define STAY_ALIVE_FLAG "/tmp/stay_alive"
#define INPUT_GRAB_FLAG "/tmp/orvani_inputd/grab"

enum PowerState {
    POWER_ON = 0,
    POWER_DIMMED = 1,
    POWER_PANEL_OFF = 2,
};

// An input event that counts as activity: postpones dimming, the panel-off
// and the suspend, and lights a dimmed screen again.
void screen_note_activity(int type, int code, int value);
bool screen_panel_off();
// A short press of the power key: panel off, or on again.
void screen_power_key_short_press();

// Dims, turns the panel off and suspends after idle time; re-reads the flag
// files and the key combination once a second. Never returns.
void sleep_thread();
