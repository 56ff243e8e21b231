#include "deskui/library/model/rom_page_query.h"
#include "deskui/library/model/rom_cache_db.h"
#include "deskui/library/model/search_hits_cache.h"
#include "deskui/library/model/view_summary.h"

#include "common/logger.h"

#include <vector>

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
    return rc;
}

namespace {

// A search page from the kept initials: its games' ids found in memory and
// their rows read by id, in the page's order, under one read transaction
// that the page keeps until finishRomPage. False when the kept initials
// cannot tell (the plain query is then asked).
bool prepareKeptSearchPage(sqlite3 *db, const std::string &table, const std::string &selected, const char *sortKey,
                           const std::string &search, int offset, int rows, RomPage *page)
{
    if (!sqlite3_get_autocommit(db) || rows > kMaxKeptPageRows)
        return false;
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    std::vector<sqlite3_int64> ids;
    if (!keptSearchPageIds(db, table, sortKey, search, offset, rows, &ids)) {
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return false;
    }
    std::string sql = selected + " FROM " + table + " WHERE 0";
    if (!ids.empty()) {
        // (position, id) pairs, all bound; the pairs drive the join, so each
        // row is one lookup by id, and come out in the kept order.
        sql = "WITH wanted(pos, wid) AS (VALUES ";
        for (size_t i = 0; i < ids.size(); ++i)
            sql += (i ? ",(?" : "(?") + std::to_string(2 * i + 1) + ",?" + std::to_string(2 * i + 2) + ")";
        sql += ") " + selected + " FROM wanted CROSS JOIN " + table + " ON " + table +
               ".id = wanted.wid ORDER BY wanted.pos";
    }
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &page->stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(page->stmt);
        page->stmt = nullptr;
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return false;
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        sqlite3_bind_int(page->stmt, static_cast<int>(2 * i + 1), static_cast<int>(i));
        sqlite3_bind_int64(page->stmt, static_cast<int>(2 * i + 2), ids[i]);
    }
    page->reversed = false;
    page->inTransaction = true;
    return true;
}

} // namespace

int prepareRomPage(sqlite3 *db, const std::string &table, const char *sortKey, const std::string &ppath,
                   const std::string &search, int offset, int rows, int total, RomPage *page, bool keptSearch)
{
    const std::string key = sortKey;
    const bool searching = !search.empty();
    page->stmt = nullptr;
    page->inTransaction = false;
    page->rows = rows;
    page->reversed = total > 0 && offset + rows <= total && offset > total - offset - rows;
    const std::string selected = "SELECT disp, path, imgpath, type, ppath, " + key + ", opinyin";
    if (searching && keptSearch && prepareKeptSearchPage(db, table, selected, sortKey, search, offset, rows, page))
        return SQLITE_OK;
    const std::string columns = selected + " FROM " + table;
    std::string sql;
    PageMark mark;
    // A page near either end of the view walks no further on the index alone
    // than from a mark. Elsewhere the mark and the rows it leads to are read
    // in one read transaction, so no commit of another connection lands
    // between them.
    const bool nearAnEnd = offset < kPageMarkSpacing || (total > 0 && total - offset - rows < kPageMarkSpacing);
    const bool fromMark = !searching && !nearAnEnd;
    const bool ownTransaction =
        fromMark && sqlite3_get_autocommit(db) && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (fromMark && findPageMark(db, table, sortKey, ppath, offset, &mark)) {
        // From the kept mark at or before the page, a walk of at most a few
        // hundred index entries of the mark's part of the view; a page that
        // runs past the end of that part (the last folders) goes on with the
        // first rows of the parts after it.
        const std::string order = " ORDER BY type DESC, " + key + " COLLATE NOCASE, disp, id";
        sql = columns + " WHERE id IN (SELECT id FROM (SELECT id FROM " + table + " WHERE ppath = ?1 AND type = ?2 AND " +
              key + " COLLATE NOCASE >= ?3 AND (" + key + " COLLATE NOCASE, disp, id) >= (?3, ?4, ?5) ORDER BY " +
              key + " COLLATE NOCASE, disp, id LIMIT ?6 OFFSET ?7) UNION ALL SELECT id FROM (SELECT id FROM " +
              table + " WHERE ppath = ?1 AND type < ?2" + order + " LIMIT ?6))" + order + " LIMIT ?6";
        page->reversed = false;
        int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &page->stmt, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(page->stmt, 1, ppath.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_value(page->stmt, 2, mark.type);
            sqlite3_bind_value(page->stmt, 3, mark.key);
            sqlite3_bind_value(page->stmt, 4, mark.disp);
            sqlite3_bind_value(page->stmt, 5, mark.id);
            sqlite3_bind_int(page->stmt, 6, rows);
            sqlite3_bind_int(page->stmt, 7, offset - mark.row);
            page->inTransaction = ownTransaction;
            return SQLITE_OK;
        }
        sqlite3_finalize(page->stmt);
        page->stmt = nullptr;
        page->reversed = total > 0 && offset + rows <= total && offset > total - offset - rows;
    }
    if (ownTransaction)
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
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

void finishRomPage(sqlite3 *db, RomPage *page)
{
    sqlite3_finalize(page->stmt);
    page->stmt = nullptr;
    if (page->inTransaction)
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    page->inTransaction = false;
}
