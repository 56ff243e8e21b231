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
// down by one.
void devices_drop(int index);
