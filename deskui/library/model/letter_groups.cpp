#include "deskui/library/model/letter_groups.h"
#include "deskui/library/model/rom_cache_db.h"

#include "common/logger.h"

#include <algorithm>
#include <cstdio>

namespace {

// The first character of a key (its UTF-8 bytes).
std::string firstCharacter(const std::string &key)
{
    if (key.empty())
        return "";
    unsigned char lead = key[0];
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return key.substr(0, std::min(length, key.size()));
}

} // namespace

std::string foldedNoCase(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string groupCharacterOf(const std::string &key)
{
    return foldedNoCase(firstCharacter(key));
}

std::string groupBoundOf(const std::string &character)
{
    if (character.empty())
        return std::string(1, '\x01');
    // A last byte of 0xFF carries into the one before it, as in counting;
    // wrapping it to 0 gave a bound below the character itself.
    std::string bound = character;
    while (!bound.empty() && static_cast<unsigned char>(bound.back()) == 0xFF)
        bound.pop_back();
    if (bound.empty())
        return bound;
    unsigned char last = static_cast<unsigned char>(bound.back()) + 1;
    if (last >= 'A' && last <= 'Z')
        last = 'Z' + 1;
    bound.back() = static_cast<char>(last);
    return bound;
}

std::string letterOfGroup(const std::string &character)
{
    std::string letter = character;
    if (letter.size() == 1 && letter[0] >= 'a' && letter[0] <= 'z')
        letter[0] = static_cast<char>(letter[0] - 'a' + 'A');
    return letter;
}

void reportLetterGroups(const std::vector<GroupItem> &groups, bool chineseKey)
{
    int total = 0;
    for (const GroupItem &group : groups) {
        if (group.letter == "DIRECTORY" && &group == &groups.front())
            oprintf("lettergroup directory group %d\n", group.count);
        else
            oprintf("lettergroup %s %d\n", group.letter.c_str(), group.count);
        total += group.count;
    }
    printf("total items in lettergroups : %d , ch lang : %d\n", total, chineseKey ? 1 : 0);
}

namespace {

bool hasPageIndex(sqlite3 *db, const std::string &table, const std::string &key)
{
    // The page index's name is the table's with "_page_<key>" inside the quotes.
    std::string name = table.substr(1, table.size() - 2) + "_page_" + key;
    std::string unquoted;
    for (size_t i = 0; i < name.size(); ++i) {
        unquoted += name[i];
        if (name[i] == '"' && i + 1 < name.size() && name[i + 1] == '"')
            ++i;
    }
    sqlite3_stmt *stmt = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?", -1, &stmt, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, unquoted.c_str(), -1, SQLITE_TRANSIENT);
        found = sqlite3_step(stmt) == SQLITE_ROW;
    }
    sqlite3_finalize(stmt);
    return found;
}

// One pass over the whole view.
void groupsByScan(sqlite3 *db, const std::string &table, const std::string &key, const std::string &ppath,
                  std::vector<GroupItem> &groups)
{
    // Each group is counted by the character that starts it, so "%" and "_"
    // count only keys that begin with them.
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
            GroupItem group{letter ? reinterpret_cast<const char *>(letter) : "", sqlite3_column_int(stmt, 1)};
            oprintf("lettergroup %s %d\n", group.letter.c_str(), group.count);
            groups.push_back(std::move(group));
        }
    }
    sqlite3_finalize(stmt);
}

// With the page index: from each group's first key the next group is one
// seek away, and each count walks only its own range of the index.
void groupsBySeek(sqlite3 *db, const std::string &table, const std::string &key, const std::string &ppath,
                  std::vector<GroupItem> &groups)
{
    const std::string base = " FROM " + table + " WHERE ppath = ?1 AND type = 0 AND " + key + " COLLATE NOCASE >= ?2";
    sqlite3_stmt *next = nullptr;
    sqlite3_stmt *count = nullptr;
    if (sqlite3_prepare_v2(db, ("SELECT " + key + base + " ORDER BY " + key + " COLLATE NOCASE LIMIT 1").c_str(), -1,
                           &next, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, ("SELECT count(*)" + base + " AND " + key + " COLLATE NOCASE < ?3").c_str(), -1,
                           &count, nullptr) != SQLITE_OK) {
        oprintf("db exec at %d fail: %s\n", __LINE__, sqlite3_errmsg(db));
    } else {
        std::string from;
        for (;;) {
            sqlite3_reset(next);
            sqlite3_bind_text(next, 1, ppath.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(next, 2, from.data(), static_cast<int>(from.size()), SQLITE_TRANSIENT);
            // Keys that are no text (a blob in a foreign file) sort after
            // every text and start no group.
            if (sqlite3_step(next) != SQLITE_ROW || sqlite3_column_type(next, 0) != SQLITE_TEXT)
                break;
            const std::string character = groupCharacterOf(std::string(
                reinterpret_cast<const char *>(sqlite3_column_text(next, 0)), sqlite3_column_bytes(next, 0)));
            const std::string bound = groupBoundOf(character);
            sqlite3_reset(count);
            sqlite3_bind_text(count, 1, ppath.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(count, 2, character.data(), static_cast<int>(character.size()), SQLITE_TRANSIENT);
            // Every text is below a blob: the group without a bound runs to
            // the end.
            if (bound.empty())
                sqlite3_bind_zeroblob(count, 3, 0);
            else
                sqlite3_bind_text(count, 3, bound.data(), static_cast<int>(bound.size()), SQLITE_TRANSIENT);
            int n = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : 0;
            const std::string letter = letterOfGroup(character);
            oprintf("lettergroup %s %d\n", letter.c_str(), n);
            groups.push_back(GroupItem{letter, n});
            if (bound.empty())
                break;
            from = bound;
        }
    }
    sqlite3_finalize(next);
    sqlite3_finalize(count);
}

} // namespace

void computeLetterGroups(sqlite3 *db, const std::string &table, const char *sortKey, const std::string &ppath,
                         bool chineseKey, std::vector<GroupItem> &groups)
{
    groups.clear();
    const std::string key = sortKey;
    if (hasPageIndex(db, table, key))
        groupsBySeek(db, table, key, ppath, groups);
    else
        groupsByScan(db, table, key, ppath, groups);

    if (ppath == ".") {
        // Only the folder rows of this view lead its pages; the page index
        // counts them without a pass over the table.
        int folders = countRows(db, "SELECT count(*) FROM " + table + " WHERE ppath = ? AND type = 1", ppath.c_str(),
                                nullptr, nullptr);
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
