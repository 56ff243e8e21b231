#pragma once
// Press times of the volume-down, volume-up and power keys in monotonic
// milliseconds, 0 while the key is up, under the press lock. The main thread
// records and clears them; the key-repeat thread reads them.

enum PressKey {
    PRESS_VOLUME_DOWN,
    PRESS_VOLUME_UP,
    PRESS_POWER,
    PRESS_KEY_COUNT,
};

struct PressTimes {
    long at[PRESS_KEY_COUNT];
};

// Records now unless a press time is already recorded.
void press_record(PressKey key);
// The key's press time (0 when none), cleared.
long press_take(PressKey key);
void press_clear_all();
PressTimes press_snapshot();
// Blocks while no key has a press time, so the key-repeat thread sleeps
// instead of ticking while every key is up.
void press_wait_for_any();
