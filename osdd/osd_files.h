#pragma once
#include <cstddef>
#include <cstdint>

// Small file and time routines of the overlay daemon; its whole-file reader
// fileToMem is in common/whole_file.h, shared with the stick daemon.

bool fileExist(const char *path);
// The file's first bytes (at most capacity - 1 and at most 512) as text, or
// the default text when it cannot be read.
void get_file_str_default(const char *path, char *destination, size_t capacity, const char *defaultText);
// Names of the sub-folders of folder (not beginning with "."), 260 bytes each,
// at most capacity of them; the count, 0 when the folder cannot be opened.
constexpr size_t kDirNameSize = 260;
int listDirDirs(const char *folder, char (*names)[kDirNameSize], int capacity);
// Microseconds of the monotonic clock: toast ages and elapsed-time measures
// must not jump with the time of day.
uint64_t getSysUpTime();
