#pragma once
// The open input devices: a poll set whose entry 0 is the inotify instance
// watching /dev/input and whose entries 1 and up are the devices, each with
// its path. It changes only on the main thread.
#include <poll.h>

#define INPUT_DIR "/dev/input"

// Notification flags of the device functions.
enum {
    NOTIFY_PRINT_ERRORS = 1,
    NOTIFY_LOG_CHANGES = 2,
    NOTIFY_LOG_NAME = 4,
    NOTIFY_ALL = 7,
};

// One input event as the kernel delivers it; only these three fields count.
typedef void (*InputEventHandler)(int type, int code, int value);
// A key that was down on a device when the device went (removed, failed) or
// when every held key had to be forgotten; its release will never come.
typedef void (*LostKeyHandler)(int code);

// An analog trigger (absolute axes 2 and 5) above this value is held down,
// as the key L2 or R2.
#define INPUT_TRIGGER_PRESSED 128
#define INPUT_KEY_L2 312
#define INPUT_KEY_R2 313

// Who is told of the keys a device still held when it is removed or dropped.
void devices_set_lost_key_handler(LostKeyHandler lost);
// Forgets which keys each device holds, without telling anyone: for when the
// caller forgets every held key itself.
void devices_forget_held_keys();

// Creates the poll set with the inotify instance as entry 0; -1 on failure.
int devices_init();
// Watches the input folder for devices created and deleted; -1 on failure.
int devices_watch_folder();

int add_input_device(const char *path, int flags);
int remove_input_device(const char *path, int flags);
int scan_input_dir();
int read_notify(int fd, int flags);

// The poll entries, valid until the set next changes.
struct pollfd *devices_poll_entries(int *count);
// Reads every event queued on device entry index and hands each to handle.
// -1 when the device failed (gone, read error); it is then to be dropped.
int devices_read_events(int index, InputEventHandler handle);
// Drops a device that failed, closing the gap; the entries after it move
// down by one. Keys it held are handed to the lost-key handler first.
void devices_drop(int index);
