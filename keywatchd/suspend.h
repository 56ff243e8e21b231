#pragma once
// Suspend to memory with Bluetooth and the radio stopped around it.

// Runs the whole sequence on the calling thread: prepares, writes "mem" to
// /sys/power/state (which returns once the device woke) and restores sound,
// backlight, LEDs, radio, Wi-Fi (when wifiWasUp) and Bluetooth. 0 after a
// wake-up; -1 when the kernel refused the suspend: the radios are back as
// they were, the panel stays off and nothing is announced as a wake-up.
int suspend_device(long now, long lastActivity, bool wifiWasUp);
