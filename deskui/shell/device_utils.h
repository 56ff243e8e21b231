#pragma once
// Small services other pages call: the key click after a volume change, the
// music volume, a rumble test pulse at the new strength, the LED level, and
// the clock and processor speed readers.
#include <SDL2/SDL.h>

// One-shot timer callback: halts the mixer and plays the key click once,
// whatever the key click setting says. Returns 0.
Uint32 global_play_set_sound(Uint32 interval, void *param);
// Opens the mixer on the audio driver of the run (call with gMixerLock
// held, or before any other thread plays). Only inside the development
// sandbox does a machine without a sound card fall back to SDL's dummy
// driver; on the console a failure is returned (the menu then ends with 2
// and the start script starts it again). A reopen after that fallback goes
// back to the driver chosen before it. 0, or -1.
int openMixerOutput(int rate);
// Music volume from a 0..20 setting (0..64).
void set_bgm_volume(int volume);
// The motor voltage text of a rumble level.
const char *motorVoltageForLevel(int level);
// A 200 ms pulse at the strength of setting slot 12. Returns 0.
int set_rumble_level(int level);
Uint32 turn_off_rumble(Uint32 interval, void *param);
// Stores level in slot 10 and writes the LED scale; returns 1.
int set_led_brightness(int level);
// Wall-clock milliseconds.
long long systemms();
// In MHz; 0 when unreadable.
float getCpuMaxSpeed();
float getCpuSpeed();
