#pragma once
// The download tool's log (its "-o" file) read for the progress shown while
// a package downloads: the last dot-progress line, the closing line, the
// announced length and the file being saved.
#include "deskui/network/model/store_records.h"

#include <cstddef>

#define WGET_LOG_FILE "/tmp/wget.txt"

// The progress the log text says; an all-zero record for empty text.
WGET_MSG parseWgetLog(const char *text, size_t length);
// The same on the log file; an all-zero record when there is none.
WGET_MSG readWgetLog(const char *path);
