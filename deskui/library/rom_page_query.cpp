#include "deskui/library/rom_page_query.h"
#include "deskui/library/rom_cache_db.h"

#include "common/logger.h"

int ensureRomPageIndex(sqlite3 *db, const std::string &cacheName)
{
    const std::string table = romTableIdentifier(cacheName);
    // The name is the table's with "_page" added, quoted the same way.
    std::string index = romTableIdentifier(cacheName);
    index.insert(index.size() - 1, "_page");
    int rc = SQLITE_OK;
    for (const char *key : {"pinyin", "cpinyin"}) {
        std::string name = index;
        name.insert(name.size() - 1, std::string("_") + key);
        const std::string sql = "CREATE INDEX IF NOT EXISTS " + name + " ON " + table + " (ppath, type DESC, " + key +
                                " COLLATE NOCASE, disp)";
        char *message = nullptr;
        rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            oprintf("db exec at %d fail: %s\n", __LINE__, message ? message : sqlite3_errstr(rc));
            sqlite3_free(message);
            return rc;
        }
    }
    return rc;
}

std::string romPageSql(const std::string &table, const char *sortKey, bool search)
{
    const std::string key = sortKey;
    const std::string columns = "SELECT disp, path, imgpath, type, ppath, " + key + ", opinyin FROM " + table;
    if (search)
        return columns + " WHERE type = 0 AND (" + key + " LIKE ?1 ESCAPE '\\' OR opinyin LIKE ?1 ESCAPE '\\')" +
               " ORDER BY type DESC, disp LIMIT ?2 OFFSET ?3";
    return columns + " WHERE ppath = ?1 ORDER BY type DESC, " + key + " COLLATE NOCASE, disp LIMIT ?2 OFFSET ?3";
}

sqlite3_stmt *prepareRomPage(sqlite3 *db, const std::string &table, const char *sortKey, const std::string &ppath,
                             const std::string &search, int offset, int rows, int *rc)
{
    sqlite3_stmt *stmt = nullptr;
    const bool searching = !search.empty();
    *rc = sqlite3_prepare_v2(db, romPageSql(table, sortKey, searching).c_str(), -1, &stmt, nullptr);
    if (*rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    const std::string first = searching ? likeContainsPattern(search) : ppath;
    sqlite3_bind_text(stmt, 1, first.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, 2, rows);
    sqlite3_bind_int(stmt, 3, offset);
    return stmt;
}
