#pragma once
// The rows of one page of a game list view, read from the cache database.
// The view is ordered folders first, then by the sort key without regard to
// case, then by the shown name (and the row id among equals); a search view
// holds the games of every sub-folder whose sort key or file-name initials
// contain the text, by shown name.
#include <sqlite3.h>
#include <string>

// The index the page and count queries of the sort key walk instead of
// sorting the whole table; made beside the table once per database and key.
int ensureRomPageIndex(sqlite3 *db, const std::string &cacheName, const char *sortKey);

// A page query ready to step. Columns of each row: 0 disp, 1 path,
// 2 imgpath, 3 type, 4 ppath, 5 the sort key, 6 opinyin.
struct RomPage {
    sqlite3_stmt *stmt = nullptr;
    // The rows come last first: a page in the second half of the view is
    // read from its end, so no page walks more than half of the index.
    bool reversed = false;
    int rows = 0; // rows asked for
    // A search page read by the ids of its games holds a read transaction
    // while its rows are stepped; finishRomPage ends it.
    bool inTransaction = false;
};

// A search page of more rows than this is asked by the plain query.
constexpr int kMaxKeptPageRows = 4096;

// Prepares the page of rows rows from offset; total is the view's row count
// (0 when not known, then the page is read from the start). A search page
// comes from the games' initials kept in memory (search_hits_cache.h) when
// they can tell, else (and with keptSearch false) from the plain query over
// the table. On failure page.stmt is null and the library's code is
// returned. Every page prepared is ended by finishRomPage.
int prepareRomPage(sqlite3 *db, const std::string &table, const char *sortKey, const std::string &ppath,
                   const std::string &search, int offset, int rows, int total, RomPage *page,
                   bool keptSearch = true);
// Finalizes the page's statement and ends what it holds.
void finishRomPage(sqlite3 *db, RomPage *page);
