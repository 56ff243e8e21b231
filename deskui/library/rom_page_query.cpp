/*
 * Builds the SQL that reads one page of a game list, either one folder's rows or the hits of a
 * search, and the index that serves the folder order. prepareRomPage leaves a bound statement in
 * the RomPage, which the caller steps and finalizes.
 */
#include "deskui/library/rom_page_query.h"
#include "deskui/library/rom_cache_db.h"

#include "common/logger.h"

int ensureRomPageIndex(sqlite3 *db, const std::string &cacheName, const char *sortKey)
{
    const std::string table = romTableIdentifier(cacheName);
    // The table's quoted name with "_page_<key>" added inside the quotes.
    std::string index = table;
    index.insert(index.size() - 1, std::string("_page_") + sortKey);
    // The columns follow the folder query: equality on ppath, then its sort order. SQLite can walk
    // the index backwards for the reversed order.
    const std::string sql = "CREATE INDEX IF NOT EXISTS " + index + " ON " + table + " (ppath, type DESC, " + sortKey +
                            " COLLATE NOCASE, disp)";
    char *message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
        oprintf("db exec at %d fail: %s\n", __LINE__, message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return rc;
}

int prepareRomPage(sqlite3 *db, const std::string &table, const char *sortKey, const std::string &ppath,
                   const std::string &search, int offset, int rows, int total, RomPage *page)
{
    const std::string key = sortKey;
    const bool searching = !search.empty();
    page->stmt = nullptr;
    page->rows = rows;
    // A page nearer the end is read from the end, so OFFSET skips fewer rows. With total 100,
    // offset 90 and rows 5, the reversed query skips 5 and returns rows 94 down to 90; the caller
    // must turn them round. A page running past total is read forwards.
    page->reversed = total > 0 && offset + rows <= total && offset > total - offset - rows;
    std::string sql = "SELECT disp, path, imgpath, type, ppath, " + key + ", opinyin FROM " + table;
    if (searching)
        sql += " WHERE type = 0 AND (" + key + " LIKE ?1 ESCAPE '\\' OR opinyin LIKE ?1 ESCAPE '\\')";
    else
        sql += " WHERE ppath = ?1";
    // The final id settles ties, so both directions agree on the place of equal rows.
    if (searching && !page->reversed)
        sql += " ORDER BY type DESC, disp, id";
    else if (searching)
        sql += " ORDER BY type ASC, disp DESC, id DESC";
    else if (!page->reversed)
        sql += " ORDER BY type DESC, " + key + " COLLATE NOCASE, disp, id";
    else
        sql += " ORDER BY type ASC, " + key + " COLLATE NOCASE DESC, disp DESC, id DESC";
    sql += " LIMIT ?2 OFFSET ?3";
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &page->stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(page->stmt);
        page->stmt = nullptr;
        return rc;
    }
    const std::string first = searching ? likeContainsPattern(search) : ppath;
    // SQLITE_TRANSIENT makes SQLite copy the text, since first ends with this function.
    sqlite3_bind_text(page->stmt, 1, first.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(page->stmt, 2, rows);
    sqlite3_bind_int(page->stmt, 3, page->reversed ? total - offset - rows : offset);
    return SQLITE_OK;
}
