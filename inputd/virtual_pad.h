#pragma once
// The virtual game pad "ORVANI Player1" made through uinput. Three threads
// write to it (the two frame readers and the main loop); each event goes out
// with its report marker and no other thread's event between them.

constexpr int kMostPads = 4;

// Makes pad 0 to 3 ("ORVANI Player1" to "ORVANI Player4"): 0 on success,
// 1 after a message when the device cannot be made, -1 for another number.
int orvani_setup_xpad(int pad);

// One key, axis or switch event followed by its report; nothing happens for
// a pad that does not exist.
void orvani_vkey(int pad, int code, int value);
void orvani_vaxis(int pad, int axis, int value);
void orvani_vsw(int pad, int code, int value);

// A sink for stickmap_process that sends to pad 0.
void pad_send_to_first(void *context, int type, int code, int value);
