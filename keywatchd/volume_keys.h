#pragma once
// The volume keys with their auto-repeat, and the START+L / START+R backlight
// keys. Every volume change (step, mute, restore) goes through the volume
// lock, so slot 0, the mixer and the settings file always get one step after
// the other whichever thread takes it; every settings save of the daemon is
// made under one save lock.
#include "press_times.h"

// The theme path of the settings load, kept for the fallback full save.
void volume_keep_theme_path(char *themePath);

// Key codes 114 (down) and 115 (up), value 1 press, 2 auto-repeat, 0 release.
void volume_key(int code, int value);
// The key-repeat thread's step while a volume key stays down.
void volume_repeat(const PressTimes &times, long now);

// Key codes 310 (L, down) and 311 (R, up) once the handler found START held.
void backlight_step(int code);

// The mixer at this volume, or at slot 0's.
void volume_apply(int volume);
void volume_apply_saved();
