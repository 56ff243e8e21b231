#pragma once
// The overlay daemon's start-up and the passes of its main loop.

#define SUSPEND_FLAG "/tmp/system_suspend"
#define OSD_DIR "/tmp/orvani_osd"

// Everything that start-up sets up before the loop.
void osd_daemon_start();
// One pass of the main loop; true when something is visible, so the next
// pass follows sooner.
bool osd_daemon_pass();
// Releases what the daemon holds for others (the input grab) before it ends.
void osd_daemon_stop();
// Waits until the next pass is due, or sooner when a request or toast file
// appears, so the quick menu follows the key combination at once.
void osd_daemon_wait(int microseconds);
