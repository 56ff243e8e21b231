#include "deskui/library/model/rom_page_query.h"
#include "deskui/library/model/rom_cache_db.h"

#include "common/logger.h"

int ensureRomPageIndex(sqlite3 *db, const std::string &cacheName, const char *sortKey)
{
    const std::string table = romTableIdentifier(cacheName);
    // The table's quoted name with "_page_<key>" added inside the quotes.
    std::string index = table;
    index.insert(index.size() - 1, std::string("_page_") + sortKey);
    const std::string sql = "CREATE INDEX IF NOT EXISTS " + index + " ON " + table + " (ppath, type DESC, " + sortKey +
                            " COLLATE NOCASE, disp)";
    char *message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
        oprintf("db exec at %d fail: %s\n", __LINE__, message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        return rc;
    // A search's page walks the games in their order on this index and
    // tests the initials it holds, stopping once its rows are found, instead
    // of reading and sorting every game.
    std::string search = table;
    search.insert(search.size() - 1, "_search");
    rc = sqlite3_exec(db,
                      ("CREATE INDEX IF NOT EXISTS " + search + " ON " + table +
                       " (type, disp, pinyin, cpinyin, opinyin)")
                          .c_str(),
                      nullptr, nullptr, &message);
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
    page->reversed = total > 0 && offset + rows <= total && offset > total - offset - rows;
    const std::string columns = "SELECT disp, path, imgpath, type, ppath, " + key + ", opinyin FROM " + table;
    std::string sql;
    if (searching) {
        sql = columns + " WHERE type = 0 AND (" + key + " LIKE ?1 ESCAPE '\\' OR opinyin LIKE ?1 ESCAPE '\\')" +
              (page->reversed ? " ORDER BY type ASC, disp DESC, id DESC" : " ORDER BY type DESC, disp, id") +
              " LIMIT ?2 OFFSET ?3";
    } else {
        // The rows skipped by the offset are counted on the index alone; only
        // the page's own rows are then read from the table.
        const std::string order = page->reversed
                                      ? " ORDER BY type ASC, " + key + " COLLATE NOCASE DESC, disp DESC, id DESC"
                                      : " ORDER BY type DESC, " + key + " COLLATE NOCASE, disp, id";
        sql = columns + " WHERE id IN (SELECT id FROM " + table + " WHERE ppath = ?1" + order +
              " LIMIT ?2 OFFSET ?3)" + order;
    }
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &page->stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(page->stmt);
        page->stmt = nullptr;
        return rc;
    }
    const std::string first = searching ? likeContainsPattern(search) : ppath;
    sqlite3_bind_text(page->stmt, 1, first.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(page->stmt, 2, rows);
    sqlite3_bind_int(page->stmt, 3, page->reversed ? total - offset - rows : offset);
    return SQLITE_OK;
}
