#pragma once
// The full settings save the pages run when they close. After a factory
// reset the settings file is gone on purpose until the device restarts, so
// the reset stops every later save; a page closed under its progress
// dialog must not write the old values back.
#include <atomic>

extern std::atomic<bool> gSettingsSaveStopped;

// Writes /mnt/UDISK/system.json from the slots and globals, with the
// current theme; nothing once a reset stopped the saves.
void saveSettingsFile();
