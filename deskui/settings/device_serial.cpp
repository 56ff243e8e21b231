/*
 * Turns the platform's identity text into a two-part number and back into ten digits for display.
 * readDeviceSerial fetches the text and has parseSerialNumber check it; a failed read or parse
 * gives zeros, which serialText shows as 0000000000.
 */
#include "deskui/settings/device_serial.h"

#include "common/hex_digit.h"
#include "common/logger.h"
#include "platform/identity.h"

#include <cstdio>

namespace {
constexpr size_t kSerialDigits = 10;
} // namespace

bool parseSerialNumber(const char *text, size_t length, DeviceSerial &out)
{
    if (!text)
        return false;
    while (length > 0 && (text[length - 1] == '\0' || text[length - 1] == '\n' || text[length - 1] == '\r'))
        --length;
    if (length == 0)
        return false;
    uint64_t value = 0;
    for (size_t i = 0; i < length; ++i) {
        int digit = hexDigitValue(text[i]);
        if (digit < 0)
            return false;
        // Only the last ten digits count: older ones fall off the top.
        value = ((value << 4) | static_cast<uint64_t>(digit)) & ((uint64_t(1) << (4 * kSerialDigits)) - 1);
    }
    // The mask left 40 bits: for 12AB34CD56 the top 8 give 0x12 and the cast keeps AB34CD56.
    out.high = static_cast<uint8_t>(value >> 32);
    out.low = static_cast<uint32_t>(value);
    return true;
}

DeviceSerial readDeviceSerial()
{
    DeviceSerial serial;
    char text[128];
    int got = platform_read_identity(text, sizeof text);
    if (got <= 0 || !parseSerialNumber(text, static_cast<size_t>(got), serial)) {
        oprintf("no serial number in the identity data\n");
        serial = DeviceSerial();
    }
    return serial;
}

std::string serialText(const DeviceSerial &serial)
{
    char text[16];
    // Fixed widths keep leading zeros, so 0x1 and 0x2F give 010000002F.
    snprintf(text, sizeof text, "%02X%08X", serial.high, static_cast<unsigned>(serial.low));
    return text;
}
