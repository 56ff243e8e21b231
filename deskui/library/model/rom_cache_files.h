#pragma once
// Deleting cache databases: the current format and every older one
// (<name>_cache.db, <name>_cache1.db ... <name>_cache7.db).
#include <string>

#define OTHER_PLATFORM_DB_FOLDER "/mnt/P2EXT/.dbs"

// Deletes the files of one format in one folder, by name, never through a
// command line; names beginning with "." stay. Returns the files deleted.
int removeRomCacheFiles(const std::string &folder, int format);
// Deletes every database of every emulator of gEmuList and gBestEmuList, or,
// on an SD card laid out for another system, empties the database folder of
// that layout instead. Returns 1.
int removeAllDBFiles();
