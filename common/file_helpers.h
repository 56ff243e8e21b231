#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

// Reads the whole of an opened file (1 to 131071 bytes) into a new
// NUL-terminated buffer stored in *buffer. 0 on success, -1 on failure. The
// caller frees *buffer with free(), also after a failure when it was stored.
int loadContent(const char *name, FILE *fp, char **buffer);

// Creates or truncates the file and writes the text without its terminator.
// Used for sysfs attributes and small flag files. 0 on success, -1 when the
// file cannot be opened or the write or close fails.
int write2File(const char *path, const char *text);

// Replaces the file at path with the data so that a reader sees either the old
// or the new content whole, also after a power cut: a temporary file in the
// same folder ("<path>.tmp-XXXXXX") is written, flushed to the storage and
// renamed over it; with doSync the file systems are flushed afterwards too.
// 0 on success, -1 on failure (the old file is left as it was).
int writeFileAtomic(const char *path, const void *data, size_t size, bool doSync);
// The same, the new file with this mode; the temporary file has it, or
// less, from the start (a file of secrets is never readable by others).
int writeFileAtomicWithMode(const char *path, const void *data, size_t size, unsigned mode, bool doSync);

// True when name is the name of a temporary file of a save of path (the
// whole path of that temporary file).
bool isSaveTemporaryOf(const char *path, const char *name);

// Removes the temporary files that saves of path interrupted by a kill or a
// power cut left beside it; each program calls it at start for the files it
// saves, before its first save. The number of files removed.
int removeLeftoverTemporaries(const char *path);
// The same for the regular files beside path that isLeftover names (given
// path and the whole path of a file of its folder).
int removeLeftoverFilesOf(const char *path, bool (*isLeftover)(const char *path, const char *name));

// True for a relative path that stays below its folder: not empty, not
// absolute, no "." or ".." component. Windows check saved sub-folder paths
// with it before use.
bool isSafeRelativePath(const std::string &path);
// True for an absolute path without "." or ".." components.
bool isCleanAbsolutePath(const std::string &path);

// Reads the next line of fp whole, with its line feed, into *line; false at
// the end of the file. A line longer than limit bytes is read past and
// given as "", which no reader of a line-per-record file takes.
bool readLine(FILE *fp, std::string *line, size_t limit);
