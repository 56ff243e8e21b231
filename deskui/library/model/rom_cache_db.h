#pragma once
// The game-list cache database of an emulator: its file, its one table and
// the connection every user of it opens.
//
// File: <rompath>/<cache name>_cache7.db, the cache name being the ROM
// folder's last path component. Table: <cache name>_roms, always written as a
// quoted identifier because folder names may hold any character.
#include "deskui/library/model/emu_item.h"

#include <sqlite3.h>
#include <string>

constexpr int kRomCacheFormat = 7;
// A builder holds its write transaction for a whole scan; a list worker on
// another connection waits this long instead of failing with "locked".
constexpr int kRomCacheBusyTimeoutMs = 5000;

// The text after the last "/" (the whole text without one, empty when it
// ends with "/").
std::string romCacheName(const std::string &rompath);
std::string romCacheDbPath(const EmuItem &emu);
// The quoted table name of a cache name: "<name>_roms" with inner quotes
// doubled, ready to be written into a statement.
std::string romTableIdentifier(const std::string &cacheName);
// The search column a list sorts by: cpinyin for an emulator with short
// names under the Chinese language file, else pinyin.
const char *romSortKeyColumn(const EmuItem &emu, const std::string &language);
// A LIKE pattern (with ESCAPE '\') that finds the text anywhere, with %, _
// and \ in the text standing for themselves.
std::string likeContainsPattern(const std::string &text);

enum class CacheOpen { ReadWrite, ReadOnly };
// Opens in serialized mode with the busy timeout. ReadWrite creates a missing
// file; ReadOnly never creates one. On failure *db is closed and set to null
// and the library's result code is returned.
int openRomCacheDb(const std::string &path, CacheOpen mode, sqlite3 **db);
// True for the results that mean the file is not a usable database at all.
bool isBrokenDatabase(int rc);

// Runs SQL text without values, logging a failure with the caller's line.
int execLogged(sqlite3 *db, const std::string &sql, int line);

// Drops and creates the table with the fixed column list; failures go to
// standard error. 0 when the table was created.
int recreateRomTable(sqlite3 *db, const std::string &table);

// Runs a statement of one count with up to two bound texts; -1 and the
// failure's code in *rc when it fails.
int countRows(sqlite3 *db, const std::string &sql, const char *first, const char *second, int *rc);
// Games (type 0) whose sort key or file-name initials contain the search
// text, letter case ignored; -1 and the code in *rc when the count fails.
// Counted on the initials kept in memory per database file (reread when the
// file's committed contents change).
int countSearchHits(sqlite3 *db, const std::string &table, const char *sortKey, const std::string &search,
                    int *rc = nullptr);
// The same count by one statement over the table.
int countSearchHitsPlain(sqlite3 *db, const std::string &table, const char *sortKey, const std::string &search,
                         int *rc = nullptr);
// Rows of type 0 (games) of the whole table.
int countGames(sqlite3 *db, const std::string &table, int *rc = nullptr);
