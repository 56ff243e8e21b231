/*
 * Counts the entries of one folder by the first character of their sort key, using a single
 * grouped query, and at the root puts a group for the folders in front. The vector is emptied
 * first, so a query that fails leaves no letter groups from an earlier call.
 */
#include "deskui/library/letter_groups.h"
#include "deskui/library/rom_cache_db.h"

#include "common/logger.h"

#include <cstdio>

void computeLetterGroups(sqlite3 *db, const std::string &table, const char *sortKey, const std::string &ppath,
                         bool chineseKey, std::vector<GroupItem> &groups)
{
    groups.clear();
    // The key and the table name become part of the SQL text, since names cannot be bound; ppath
    // is a value and is bound.
    const std::string key = sortKey;
    // One pass over the view: each group is counted by the character that
    // starts it, so "%" and "_" count only keys that begin with them.
    const std::string sql = "SELECT upper(substr(" + key + ",1,1)) AS letter, count(*), min(" + key +
                            " COLLATE NOCASE) AS first FROM " + table +
                            " WHERE type = 0 AND ppath = ? GROUP BY letter ORDER BY first COLLATE NOCASE";
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        oprintf("db exec at %d fail: %s\n", __LINE__, sqlite3_errmsg(db));
    } else {
        sqlite3_bind_text(stmt, 1, ppath.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char *letter = sqlite3_column_text(stmt, 0);
            // A null key has no letter and is counted under the empty text.
            GroupItem group{letter ? reinterpret_cast<const char *>(letter) : "", sqlite3_column_int(stmt, 1)};
            oprintf("lettergroup %s %d\n", group.letter.c_str(), group.count);
            groups.push_back(std::move(group));
        }
    }
    // Also reached after a failed prepare, where stmt is null and this does nothing.
    sqlite3_finalize(stmt);

    if (ppath == ".") {
        int folders = countRows(db, "SELECT count(*) FROM " + table + " WHERE type = 1", nullptr, nullptr, nullptr);
        if (folders > 0) {
            oprintf("lettergroup directory group %d\n", folders);
            groups.insert(groups.begin(), GroupItem{"DIRECTORY", folders});
        }
    }
    int total = 0;
    for (const GroupItem &group : groups)
        total += group.count;
    printf("total items in lettergroups : %d , ch lang : %d\n", total, chineseKey ? 1 : 0);
}
