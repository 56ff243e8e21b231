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
// Shows the quick menu: the flag file and the fade-in; the grab follows.
void osd_menu_open();
// Takes the grab unless keys are held, else once they are released: a key
// pressed while the menu fades in and released under the grab would never
// reach the game as a release. Called when the grab is due.
void osd_menu_grab_when_released();
// Takes a grab that waits for held keys once they are gone; on each pass.
void osd_menu_take_waiting_grab();
// Hides it at once, releases the grab, deactivates an active widget, and
// deletes the show-up flag 200 ms later unless the menu opened again.
void osd_menu_close();
