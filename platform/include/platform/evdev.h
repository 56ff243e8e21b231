#pragma once
#include <cstddef>
#include <cstdint>

// Queries of an opened input event device: what the kernel's event interface
// reports about the device behind a descriptor. Every call returns 0 on
// success and -1 with errno set on failure (ENOTTY for a file that is no
// input device, ENOENT for a text the device does not have).

struct EvdevId {
    uint16_t bustype;
    uint16_t vendor;
    uint16_t product;
    uint16_t version;
};

int evdev_get_driver_version(int fd, int *version);
int evdev_get_id(int fd, EvdevId *id);
// The texts are cut to size - 1 bytes and always terminated.
int evdev_get_name(int fd, char *text, size_t size);
int evdev_get_phys(int fd, char *text, size_t size);
int evdev_get_uniq(int fd, char *text, size_t size);

// The exclusive grab of an opened input device (EVIOCGRAB): while one
// descriptor holds it, only that descriptor receives the device's events.
// 0 on success, -1 with errno set (EBUSY when another holds it already).
int evdev_grab(int fd, bool exclusive);
// True when a descriptor of another process holds the grab of this device.
// The kernel keeps such a device's events from everyone else by itself, so
// only a stand-in device (a FIFO) ever answers true: a reader then leaves its
// events to the holder.
bool evdev_grabbed_by_other(int fd);
// True when the device reports gamepad buttons (key codes 304 to 318) or a
// hat: the devices a joystick layer opens.
bool evdev_is_gamepad(int fd);
