/*
 * Turns calibration text into six integers and back. Parsing starts from the defaults, lets each
 * key that has a readable number replace its own field, and accepts the set only when both axes
 * pass the ordering test. The formatter writes the same six keys the parser looks for.
 */
#include "common/stick_calibration.h"

#include <climits>
#include <cstdio>
#include <cstring>

bool stick_calibration_usable(const StickCalibration &c)
{
    return c.x_min < c.x_zero && c.x_zero < c.x_max && c.y_min < c.y_zero && c.y_zero < c.y_max;
}

namespace {
// First occurrence of a key in bytes that may hold zeros.
const char *findKey(const char *text, size_t length, const char *key)
{
    size_t keyLength = strlen(key);
    // Adding on the left keeps the unsigned arithmetic from wrapping: for 3 bytes of text and a
    // 5-byte key, 0 + 5 <= 3 fails at once, while 3 - 5 would be huge.
    for (size_t i = 0; i + keyLength <= length; ++i)
        if (memcmp(text + i, key, keyLength) == 0)
            return text + i;
    return nullptr;
}

// A decimal integer at the start of the given characters, as atoi would read
// it; false when there is none or it does not fit an int.
bool readInteger(const char *p, const char *end, int *value)
{
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    if (p >= end || *p < '0' || *p > '9')
        return false;
    long long number = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        number = number * 10 + (*p - '0');
        // Leaving the loop here keeps the long long from overflowing on long digit runs.
        // 2147483648 itself must get through, because with a minus sign it is INT_MIN; without one
        // the range check below rejects it.
        if (number > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    number = negative ? -number : number;
    if (number > INT_MAX || number < INT_MIN)
        return false;
    *value = static_cast<int>(number);
    return true;
}

void readValue(const char *text, size_t length, const char *key, size_t width, int *value)
{
    const char *end = text + length;
    const char *at = findKey(text, length, key);
    if (!at)
        return;
    const char *equals = static_cast<const char *>(memchr(at, '=', static_cast<size_t>(end - at)));
    if (!equals)
        return;
    const char *start = equals + 1;
    const char *stop = start;
    // Digits beyond the width are cut off, not refused: with width 4, "=12345" reads as 1234.
    while (stop < end && static_cast<size_t>(stop - start) < width && *stop != '\n' && *stop != '\0')
        ++stop;
    // The result can be ignored because *value is written only on success, so the caller's default
    // survives.
    readInteger(start, stop, value);
}
} // namespace

bool stick_calibration_parse(const char *text, size_t length, size_t valueWidth, StickCalibration *calibration)
{
    StickCalibration read = kStickCalibrationDefault;
    if (text) {
        readValue(text, length, "x_min", valueWidth, &read.x_min);
        readValue(text, length, "x_max", valueWidth, &read.x_max);
        readValue(text, length, "y_min", valueWidth, &read.y_min);
        readValue(text, length, "y_max", valueWidth, &read.y_max);
        readValue(text, length, "x_zero", valueWidth, &read.x_zero);
        readValue(text, length, "y_zero", valueWidth, &read.y_zero);
    }
    if (!stick_calibration_usable(read)) {
        *calibration = kStickCalibrationDefault;
        return false;
    }
    *calibration = read;
    return true;
}

int stick_calibration_format(const StickCalibration &c, char *text, size_t size)
{
    return snprintf(text, size, "x_min=%d\nx_max=%d\ny_min=%d\ny_max=%d\nx_zero=%d\ny_zero=%d\n", c.x_min, c.x_max,
                    c.y_min, c.y_max, c.x_zero, c.y_zero);
}
