/*
 * Derives a cache database's path and quoted table name from an emulator's ROM folder, opens
 * connections to it, and creates and counts its table. The folder's last path component feeds both
 * the file name and the table identifier, so the two agree. Connections must come from
 * openRomCacheDb when countSearchHitsPlain is used, because its statement calls contains_nocase,
 * which is registered per connection. The plain counts go through countRows, where -1 means
 * failure and 0 a real count.
 */
#include "deskui/library/model/rom_cache_db.h"

#include "deskui/library/model/search_hits_cache.h"

#include "common/logger.h"

#include <cstdio>
#include <strings.h>

std::string romCacheName(const std::string &rompath)
{
    size_t slash = rompath.rfind('/');
    return slash == std::string::npos ? rompath : rompath.substr(slash + 1);
}

std::string romCacheDbPath(const EmuItem &emu)
{
    // A rompath of "/roms/GBA" gives "/roms/GBA/GBA_cache7.db".
    return emu.rompath + "/" + romCacheName(emu.rompath) + "_cache" + std::to_string(kRomCacheFormat) + ".db";
}

std::string romTableIdentifier(const std::string &cacheName)
{
    std::string quoted = "\"";
    // The suffix is joined before quoting, so it ends up inside the quotes: a"b becomes
    // "a""b_roms". The closing quote stays the last character, which ensureRomPageIndex relies on
    // when it inserts its own suffix just before it.
    for (char c : cacheName + "_roms") {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

const char *romSortKeyColumn(const EmuItem &emu, const std::string &language)
{
    // The result is a string literal, so callers may keep the pointer and write it into a
    // statement as a column name.
    return emu.shortname && language == "ch.lang" ? "cpinyin" : "pinyin";
}

std::string likeContainsPattern(const std::string &text)
{
    std::string pattern = "%";
    for (char c : text) {
        // The backslash must be escaped too, being the escape character itself: 50%_a becomes
        // %50\%\_a%.
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}

namespace {
// contains_nocase(text, needle): 1 when needle occurs in text, ASCII letters
// compared without regard to case. It finds what LIKE '%needle%' finds (with
// the needle's %, _ and \ standing for themselves), several times faster: a
// search counts every game of every emulator on each key.
inline unsigned char foldAscii(unsigned char c)
{
    // Bytes above ASCII pass unchanged, so multi-byte UTF-8 characters match only when their bytes
    // are equal.
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

void containsNoCase(sqlite3_context *context, int, sqlite3_value **argv)
{
    const unsigned char *text = sqlite3_value_text(argv[0]);
    const unsigned char *needle = sqlite3_value_text(argv[1]);
    // SQL NULL in gives NULL out, which a WHERE clause does not take as a match.
    if (!text || !needle) {
        sqlite3_result_null(context);
        return;
    }
    // The lengths are asked after sqlite3_value_text, which may convert the value, so they are
    // byte counts of the UTF-8 text compared below.
    const int n = sqlite3_value_bytes(argv[1]);
    const int length = sqlite3_value_bytes(argv[0]);
    const unsigned char first = n > 0 ? foldAscii(needle[0]) : 0;
    // The bound keeps text[i + k] inside the text, and a needle longer than the text gives no turn
    // at all. With text "Mario" and needle "RI", i runs up to 3 and the match is found at i = 2,
    // when k reaches 2.
    for (int i = 0; i + n <= length; ++i) {
        if (n == 0 || foldAscii(text[i]) != first)
            continue;
        int k = 1;
        while (k < n && foldAscii(text[i + k]) == foldAscii(needle[k]))
            ++k;
        if (k == n) {
            sqlite3_result_int(context, 1);
            return;
        }
    }
    // An empty needle is found in every text, as LIKE '%%' would find it.
    sqlite3_result_int(context, n == 0 ? 1 : 0);
}
} // namespace

int openRomCacheDb(const std::string &path, CacheOpen mode, sqlite3 **db)
{
    int flags = SQLITE_OPEN_FULLMUTEX;
    flags |= mode == CacheOpen::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    *db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it must be closed to
        // free it; closing null does nothing.
        sqlite3_close(*db);
        *db = nullptr;
        return rc;
    }
    sqlite3_busy_timeout(*db, kRomCacheBusyTimeoutMs);
    sqlite3_create_function_v2(*db, "contains_nocase", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                               nullptr, containsNoCase, nullptr, nullptr, nullptr);
    return SQLITE_OK;
}

bool isBrokenDatabase(int rc)
{
    // Extended result codes keep the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267,
    // and 267 & 0xFF is 11, SQLITE_CORRUPT.
    int primary = rc & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

int execLogged(sqlite3 *db, const std::string &sql, int line)
{
    char *message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
        fprintf(stderr, "db exec at %d error: %s\n", line, message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return rc;
}

int recreateRomTable(sqlite3 *db, const std::string &table)
{
    // The result of the drop is not looked at: if the old table is still there, the CREATE, which
    // has no IF NOT EXISTS, fails and -1 is returned.
    execLogged(db, "DROP TABLE IF EXISTS " + table, __LINE__);
    int rc = execLogged(db,
                        "CREATE TABLE " + table +
                            " (id INTEGER PRIMARY KEY AUTOINCREMENT,disp TEXT NOT NULL,path TEXT NOT NULL,"
                            "imgpath TEXT NOT NULL,type INTEGER DEFAULT 0,ppath TEXT NOT NULL,pinyin TEXT NOT NULL,"
                            "cpinyin TEXT NOT NULL,opinyin TEXT NOT NULL)",
                        __LINE__);
    return rc == SQLITE_OK ? 0 : -1;
}

int countRows(sqlite3 *db, const std::string &sql, const char *first, const char *second, int *rc)
{
    // Stands in for a caller's rc, so the code below can write *rc without testing it each time.
    int dummy;
    if (!rc)
        rc = &dummy;
    sqlite3_stmt *stmt = nullptr;
    *rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    if (*rc != SQLITE_OK) {
        oprintf("db exec at %d fail: %s\n", __LINE__, sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        return -1;
    }
    // A null text leaves its parameter unbound, for statements with fewer placeholders; one text
    // also serves a statement that uses ?1 several times.
    if (first)
        sqlite3_bind_text(stmt, 1, first, -1, SQLITE_TRANSIENT);
    if (second)
        sqlite3_bind_text(stmt, 2, second, -1, SQLITE_TRANSIENT);
    int count = -1;
    *rc = sqlite3_step(stmt);
    // A count yields one row, so anything but SQLITE_ROW is a failure. Success is turned into
    // SQLITE_OK so that callers can test *rc in the usual way.
    if (*rc == SQLITE_ROW) {
        count = sqlite3_column_int(stmt, 0);
        *rc = SQLITE_OK;
    } else {
        oprintf("db exec at %d fail: %s\n", __LINE__, sqlite3_errmsg(db));
    }
    sqlite3_finalize(stmt);
    return count;
}

int countSearchHits(sqlite3 *db, const std::string &table, const char *sortKey, const std::string &search, int *rc)
{
    return countSearchHitsKept(db, table, sortKey, search, rc);
}

int countSearchHitsPlain(sqlite3 *db, const std::string &table, const char *sortKey, const std::string &search,
                         int *rc)
{
    // Table and column names cannot be bound, so they are written into the text; the search text
    // is bound once and used for both columns.
    const std::string sql = "SELECT count(*) FROM " + table + " WHERE type = 0 AND (contains_nocase(" + sortKey +
                            ", ?1) OR contains_nocase(opinyin, ?1))";
    return countRows(db, sql, search.c_str(), nullptr, rc);
}

int countGames(sqlite3 *db, const std::string &table, int *rc)
{
    int count = countRows(db, "SELECT count(*) FROM " + table + " WHERE type = 0", nullptr, nullptr, rc);
    // A failed count looks like an empty table here; a caller that must tell them apart passes rc.
    return count < 0 ? 0 : count;
}
