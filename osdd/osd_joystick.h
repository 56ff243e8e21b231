#pragma once
#include <atomic>

// The quick menu's joystick layer: every gamepad under /dev/input opened
// (at most 16) and one thread that turns their hat and button releases into
// the pending command. Events are taken only while the devices are grabbed;
// what queued up before is dropped when reading starts.

extern std::atomic<int> s_osd_event;

void initJoyStick();
void closeJoyStick();
void osd_joystick_start_thread();
// On: drop what is queued, then deliver commands. Off: leave the devices
// alone (their events are the program in front's and keywatchd's).
void osd_joystick_set_reading(bool on);
// The command of an event (type, code, value) given the hat's last state;
// 0 for none. Button numbers follow the key codes from 304 on.
int osd_joystick_command(int type, int code, int value, int *hatX, int *hatY);
