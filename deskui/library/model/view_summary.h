#pragma once
// What a list window needs before its first page, kept beside the games
// table so a large list opens without a pass over it: the row count of a
// view (one ppath, one sort key), its letter groups, and a mark every few
// hundred rows in list order from which a page is reached with a short walk
// instead of an OFFSET over the whole index.
//
// Two side tables hold it, "<name>_roms_groups" and "<name>_roms_marks",
// made and filled by the list's open step; the games table and its columns
// stay as they are, and a database without them works as before. Triggers on
// the games table keep them exact: a deleted row is taken out of the counts
// and the marks after it move up one row; an insert or an update empties
// them (they are made anew at the next open). A games table made anew has no
// triggers, which tells a summary left from the table before it.
#include "deskui/library/model/letter_groups.h"

#include <sqlite3.h>
#include <string>
#include <vector>

// A page walks at most this many index entries from its mark.
constexpr int kPageMarkSpacing = 256;

struct ViewSummary {
    int rows = 0;                  // every row of the view
    std::vector<GroupItem> groups; // as computeLetterGroups gives them
};

// The kept summary of the view, when there is a current one: SQLITE_OK, else
// SQLITE_NOTFOUND (or the library's code of a failure).
int readViewSummary(sqlite3 *db, const std::string &cacheName, const char *sortKey, const std::string &ppath,
                    ViewSummary *summary);

// Computes the summary by one walk of the view along the page index (which
// must exist) and keeps it with its triggers. The summary is filled even when
// it cannot be kept (a read-only card): SQLITE_OK then means it was kept;
// summary->rows is -1 when the walk itself failed.
int keepViewSummary(sqlite3 *db, const std::string &cacheName, const char *sortKey, const std::string &ppath,
                    ViewSummary *summary);

// Where a page starting at row offset can begin its walk: the last kept
// mark at or before it, in the same part of the view (folders, games).
struct PageMark {
    sqlite3_value *type = nullptr, *key = nullptr, *disp = nullptr, *id = nullptr; // owned
    int row = 0;
    PageMark() = default;
    PageMark(const PageMark &) = delete;
    PageMark &operator=(const PageMark &) = delete;
    ~PageMark();
};
// table is the quoted table name. False when no current mark is kept.
bool findPageMark(sqlite3 *db, const std::string &table, const char *sortKey, const std::string &ppath, int offset,
                  PageMark *mark);

// The quoted name of a thing beside the table: the table's quoted name with
// suffix added inside the quotes.
std::string besideTable(const std::string &table, const char *suffix);
