#pragma once
// Two threads watch the device and report changes as SDL user events only,
// never touching a window or a drawing resource: "statroutinethread" polls
// battery, charger and the network mode once a second, "hotplugthread" the
// storage mounts, the second audio output and the Bluetooth audio device ten
// times a second.

// Start-up starts both; shutdown stops and joins them before the skin and
// the renderer go away.
void startStatusThreads();
void stopStatusThreads();

// True when a line of /proc/mounts holds mount.
bool isMounted(const char *mount);
