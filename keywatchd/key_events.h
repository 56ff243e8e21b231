#pragma once
// The handler of one input event: activity, the stick and trigger axes, the
// volume, backlight and power keys, and every key for the combination
// tracker. Runs on the main thread.

void handle_input_event(int type, int code, int value);
// The input grab flag file came or went: the grabbing program took the
// releases, so the press times are forgotten at once and the other held keys
// on the next event. Called from the sleep thread.
void key_events_note_grab_change();
// A key held on a device that went: its press time, held flag and place in
// the held count are let go as its release would, without acting on it.
void key_events_release_lost_key(int code);
