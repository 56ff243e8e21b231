#pragma once
// The rows of one page of a game list view, read from the cache database.
// The view is ordered folders first, then by the sort key without regard to
// case, then by the shown name; a search view holds the games of every
// sub-folder whose sort key or file-name initials contain the text.
#include <sqlite3.h>
#include <string>

// The index the page and count queries walk instead of sorting the whole
// table; made once per database, beside the table.
int ensureRomPageIndex(sqlite3 *db, const std::string &cacheName);

// Columns of each row: 0 disp, 1 path, 2 imgpath, 3 type, 4 ppath, 5 the
// sort key, 6 opinyin. Binds: the ppath (or the LIKE pattern of the search
// text), the number of rows, the offset.
std::string romPageSql(const std::string &table, const char *sortKey, bool search);

// Prepares and binds the page query; null (and the library's code in *rc)
// when the statement cannot be prepared.
sqlite3_stmt *prepareRomPage(sqlite3 *db, const std::string &table, const char *sortKey, const std::string &ppath,
                             const std::string &search, int offset, int rows, int *rc);
