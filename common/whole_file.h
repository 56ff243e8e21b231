#pragma once
#include <cstddef>
#include <string>
#include <sys/stat.h>

// The small-file readers of the daemons, the overlay and the stick daemon
// among them, which link nothing else of the shared library. Files are
// opened without blocking and only regular ones are read, so a FIFO put in
// a file's place never stops a daemon.

// The file at path opened read-only when it is a regular file of at most
// maxBytes, its size in *size; -1 when it cannot be opened (errno as open
// left it) or is no such file (errno EINVAL: not regular, EFBIG: larger).
int openRegularFile(const char *path, size_t maxBytes, size_t *size);

// Reads at most capacity - 1 bytes of a regular file into buffer and ends
// them with a zero byte; returns the count. 0 when the file cannot be opened
// or is no regular file; the buffer is then untouched.
int fileToMem(const char *path, char *buffer, size_t capacity);

enum class WholeFile { Read, Missing, Unreadable };
// The whole of a regular file of at most maxBytes in *bytes. Missing when it
// cannot be opened; Unreadable when it is no regular file or is larger.
WholeFile readWholeFile(const char *path, size_t maxBytes, std::string *bytes);

// True when two looks at a path (stat) found the same file unchanged: the
// same file, size and modification time. Readers that keep what they made of
// a file use it to read it again only once it changed.
bool sameFileVersion(const struct stat &a, const struct stat &b);
