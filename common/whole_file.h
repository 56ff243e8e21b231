#pragma once
#include <cstddef>

// The small-file reader of the two daemons that link nothing else of the
// shared library: the overlay daemon (toasts, layout, theme, widget files)
// and the stick daemon (its calibration file).

// Reads at most capacity - 1 bytes of a regular file into buffer and ends
// them with a zero byte; returns the count. 0 when the file cannot be opened
// or is no regular file (a FIFO put in its place must not block a daemon);
// the buffer is then untouched.
int fileToMem(const char *path, char *buffer, size_t capacity);
