#pragma once
// The quick menu's commands, OK and cancel, showing and closing it, and the
// grab of the input devices with its flag file.

#define SHOW_UP_FLAG "/tmp/orvani_osd/osdd_show_up"
#define KEYS_HELD_FILE "/tmp/orvani_osd/keypressedcount"
#define GRAB_FLAG "/tmp/orvani_inputd/grab"

void osd_input_init_slots();
// Handles the pending command; always true: a redraw is due.
bool osd_input();
void handle_ok();
void handle_cancel();
void input_grab_all();
void input_release_all();
bool input_is_pressed();
// Shows the quick menu: the flag file, the fade-in, 100 ms later the grab.
void osd_menu_open();
// Hides it at once, releases the grab, deactivates an active widget, and
// deletes the show-up flag 200 ms later unless the menu opened again.
void osd_menu_close();
