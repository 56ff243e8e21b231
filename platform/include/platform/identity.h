#pragma once
#include <cstddef>

// The device's identity data: the raw text of its serial number, from which
// the menu forms its serial text (a one-byte and a four-byte number). Fills
// text (always terminated) and returns the bytes read, or -1 when the device
// gives none.
int platform_read_identity(char *text, size_t size);
