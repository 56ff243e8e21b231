#pragma once
// The handler of one input event: activity, the stick and trigger axes, the
// volume, backlight and power keys, and every key for the combination
// tracker. Runs on the main thread.

void handle_input_event(int type, int code, int value);
// The input grab flag file came or went: the held keys are forgotten on the
// next event, as the grabbing program took their releases.
void key_events_note_grab_change();
