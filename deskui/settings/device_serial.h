#pragma once
// The device's serial text: ten upper-case hexadecimal digits of a one-byte
// and a four-byte number of its identity data.
#include <cstddef>
#include <cstdint>
#include <string>

struct DeviceSerial {
    uint8_t high = 0;
    uint32_t low = 0;
};

// The serial of the identity data's text: its last ten hexadecimal digits
// (fewer are taken as if led by zeros), with a line end and NULs at its end
// ignored. False when the text holds anything else or no digit.
bool parseSerialNumber(const char *text, size_t length, DeviceSerial &out);
// The device's serial; both numbers 0 when the device gives none.
DeviceSerial readDeviceSerial();
// "%02X%08X".
std::string serialText(const DeviceSerial &serial);
