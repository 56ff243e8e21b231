#pragma once
#include <linux/input.h>
#include <linux/uinput.h>

// Virtual input devices made through the kernel's uinput interface. The
// device form drives /dev/uinput. The host form records the set-up of every
// device it is asked to make in <state>/uinput/<device>.setup and each event
// written to it in <state>/uinput/<device>.events (a line "type code value"
// each, in a mapped file that grows by steps: the text ends at its first NUL
// byte), and presents the device as a FIFO /dev/input/<device> that carries
// the 24-byte events to whoever reads it (its name for the input device
// queries goes to <state>/evdev/<device>.name), so the other programs in the
// sandbox see it as they would on the console. The FIFO can always be opened
// (the program holds it) and holds 4 KiB of events nobody read; once it is
// full they are dropped for the new ones. Writing events costs the one write
// into the FIFO, as the device form's write, and more only when the FIFO is
// full. Calls return 0 (or the bytes written) on success and -1 with errno
// set on failure.

// Opens the uinput device write-only and non-blocking.
int uinput_open();
// type is UI_SET_EVBIT, UI_SET_KEYBIT, UI_SET_ABSBIT or UI_SET_SWBIT.
int uinput_enable(int fd, unsigned long type, int code);
int uinput_setup_device(int fd, const struct uinput_setup *setup);
int uinput_setup_axis(int fd, const struct uinput_abs_setup *axis);
int uinput_create(int fd);
// Writes events in one go, as the kernel takes them (each one followed by
// its report marker where the caller put one); the result is that of write().
int uinput_write_events(int fd, const struct input_event *events, size_t count);
// Removes the device and closes the descriptor.
int uinput_close(int fd);
