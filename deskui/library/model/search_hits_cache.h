#pragma once
// The search counts every game of every emulator on each key; running that
// count through SQL decodes every row of every database each time. The
// initials a search looks at (sort key and file-name initials of the games)
// are kept in memory per database file instead and searched directly, and
// reread only when the file's committed contents change.
#include <sqlite3.h>
#include <string>
#include <vector>

// What countSearchHits returns, from the kept initials; -1 and the code in
// *rc when the database cannot be read.
int countSearchHitsKept(sqlite3 *db, const std::string &table, const char *sortKey, const std::string &search,
                        int *rc);

// The ids of the hits offset .. offset + rows - 1 of a search in the order
// of its page (shown name, then id), from the kept initials, into ids. Only
// inside a read transaction the caller holds (and keeps while it reads the
// rows, so the ids stay those of the rows). False when the kept initials
// cannot tell: the caller then asks the plain query.
bool keptSearchPageIds(sqlite3 *db, const std::string &table, const char *sortKey, const std::string &search,
                       int offset, int rows, std::vector<sqlite3_int64> *ids);

// Reads the kept list of the table now (when it is not kept yet or the file
// has changed since), so that the first search need not; a search asking
// for it meanwhile waits for this one list only. SQLITE_OK, or the code of
// what failed.
int readKeptSearchInitials(sqlite3 *db, const std::string &table, const char *sortKey);

// The lists kept at most; one more drops them all.
constexpr size_t kMaxKeptSearchLists = 64;

// How many lists were read from their databases so far (tests).
long keptSearchInitialsReads();

// Drops every kept list (tests, and a card taken out).
void forgetKeptSearchInitials();
