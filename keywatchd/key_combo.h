#pragma once
// The quick-menu key combination: the held state and recent press times of
// eleven gamepad keys, armed once every key of the chosen combination is held
// and asking the overlay to show when all keys are up again. The key table
// and the armed flag belong to the main thread.

#define HOTKEY_FILE "/tmp/orvani_osd/hotkeyshow"
#define KEY_PRESSED_COUNT_FILE "/tmp/orvani_osd/keypressedcount"
#define SHOW_OSD_FILE "/tmp/show_osdd"

#include <cstddef>

// The combination file's bytes as the name they hold, without surrounding
// white space, cut to textSize - 1 bytes.
void hotkey_combo_text(const char *data, size_t size, char *text, size_t textSize);
// The key codes of a combination name such as "MENU+SELECT" (up to four,
// the rest 0); false, with every code 0, when it names no combination.
bool hotkey_combo_parse(const char *text, int codes[4]);
// Re-reads the combination file; called by the sleep thread once a second.
void load_hotkey_combo();
// Every key event (1 press, 2 auto-repeat, 0 release) and the trigger states.
void track_key_state(int code, int value);
// Publishes the held-key count in its file when it changed.
void update_key_pressed_count(int count);
void request_osd_show();
// The code of a key of the table by its exact name, 0 for any other name.
int key_code_by_name(const char *name);
// Forgets one held key whose release will never come; disarms once no key is
// held, without asking for the quick menu.
void combo_forget_key(int code);
// Forgets every held key and disarms, for when key releases may have been lost.
void combo_clear_held();
