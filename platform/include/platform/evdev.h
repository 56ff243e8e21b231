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
