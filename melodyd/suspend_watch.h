#pragma once
// Pauses the music when the device goes to sleep, or stops it when the sound
// goes to a Bluetooth device, which disappears with the sleep.

// Starts the detached watcher thread. 0 when started, else -1.
int suspend_watch_start();
