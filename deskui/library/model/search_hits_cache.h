#pragma once
// The search counts every game of every emulator on each key; running that
// count through SQL decodes every row of every database each time. The
// initials a search looks at (sort key and file-name initials of the games)
// are kept in memory per database file instead and searched directly, and
// reread only when the file's committed contents change.
#include <sqlite3.h>
#include <string>

// What countSearchHits returns, from the kept initials; -1 and the code in
// *rc when the database cannot be read.
int countSearchHitsKept(sqlite3 *db, const std::string &table, const char *sortKey, const std::string &search,
                        int *rc);

// Drops every kept list (tests, and a card taken out).
void forgetKeptSearchInitials();
