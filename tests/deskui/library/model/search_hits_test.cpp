/*
 * Checks that a search over a rom table gives the same count and the same page rows whether it is
 * answered from kept initials or by the plain query. One writer connection fills and changes the
 * table, while fresh read-only connections ask the kept side, so a stale answer shows up as a
 * difference. countSearchHitsPlain is the yardstick for counts, and pageRows with useKept false is
 * the yardstick for rows. The second test repeats the comparison after inserts, a delete, updates
 * and a replaced database file.
 */
#include "deskui/library/model/rom_cache_db.h"
#include "deskui/library/model/rom_page_query.h"
#include "deskui/library/model/search_hits_cache.h"
#include "library_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string kFolder = "/mnt/SDCARD/Roms/SH";
const std::string kDb = kFolder + "/SH_cache7.db";
const std::string kTable = romTableIdentifier("SH");

// The key becomes the name, the path and both sort keys, while the initials go only into opinyin.
// The two can differ on purpose: "plain" with "pab" contains "ab" in its initials alone.
struct Game {
    const char *key;
    const char *initials;
    int type;
};

// Returns void because the ASSERT macros leave the function with a plain return. ?1 is bound once
// a row and fills four columns.
void addGames(sqlite3 *db, std::initializer_list<Game> games)
{
    sqlite3_stmt *stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 ("INSERT INTO " + kTable +
                                  " (disp, path, imgpath, type, ppath, pinyin, cpinyin, opinyin) "
                                  "VALUES (?1, ?1, '', ?3, '.', ?1, ?1, ?2)")
                                     .c_str(),
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    for (const Game &game : games) {
        sqlite3_bind_text(stmt, 1, game.key, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, game.initials, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 3, game.type);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        // A stepped statement must be reset before it takes new bindings for the next game.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

// The rows of a search page (every column of each row joined), from the
// kept initials or from the plain query; *kept tells which one answered.
std::vector<std::string> pageRows(sqlite3 *db, const std::string &search, int offset, int rows, bool useKept,
                                  bool *kept = nullptr)
{
    std::vector<std::string> found;
    RomPage page;
    if (prepareRomPage(db, kTable, "pinyin", ".", search, offset, rows, 0, &page, useKept) != SQLITE_OK) {
        ADD_FAILURE() << "page query of " << search;
        return found;
    }
    // An answer from the kept initials is recognised by the transaction the page holds, which
    // finishRomPage has to end before the autocommit check below.
    if (kept)
        *kept = page.inTransaction;
    // A page may be read from the far end of the list. Its rows then arrive last first and are
    // turned round before they are returned, so both ways of answering compare in list order.
    std::vector<std::string> reversed;
    while (sqlite3_step(page.stmt) == SQLITE_ROW) {
        std::string row;
        // A null column is spelled out, so that it cannot pass for an empty string when two rows
        // are compared.
        for (int c = 0; c < 7; ++c) {
            const unsigned char *text = sqlite3_column_text(page.stmt, c);
            row += std::string(text ? reinterpret_cast<const char *>(text) : "<null>") + "|";
        }
        (page.reversed ? reversed : found).push_back(row);
    }
    found.insert(found.end(), reversed.rbegin(), reversed.rend());
    finishRomPage(db, &page);
    EXPECT_TRUE(sqlite3_get_autocommit(db)) << "the page left its transaction open";
    return found;
}

class SearchHits : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The kept initials outlive a connection, so those of an earlier test are dropped before
        // its folder is replaced.
        forgetKeptSearchInitials();
        fixture::removeTree(kFolder);
        fixture::makeDir(kFolder);
        ASSERT_EQ(openRomCacheDb(kDb, CacheOpen::ReadWrite, &writer), SQLITE_OK);
        ASSERT_EQ(recreateRomTable(writer, kTable), 0);
    }
    void TearDown() override { sqlite3_close(writer); }

    // The pages of a search at its start, inside and past its end, from the
    // kept initials on a new connection, against the plain query's rows.
    void expectSamePages(const std::string &search)
    {
        // The hit count places the last two offsets. With 3 hits the offsets are 0, 1, 2, 2 and 3,
        // the last one just past the end; with none, hits - 1 is -1 and is skipped, and the others
        // must give empty pages.
        const int hits = countSearchHitsPlain(writer, kTable, "pinyin", search);
        sqlite3 *db = nullptr;
        ASSERT_EQ(openRomCacheDb(kDb, CacheOpen::ReadOnly, &db), SQLITE_OK);
        for (int offset : {0, 1, 2, hits - 1, hits}) {
            for (int rows : {1, 2, 6, 1000}) {
                if (offset < 0)
                    continue;
                bool kept = false;
                const std::vector<std::string> fast = pageRows(db, search, offset, rows, true, &kept);
                EXPECT_TRUE(kept) << search << ": not answered from the kept initials";
                EXPECT_EQ(fast, pageRows(writer, search, offset, rows, false))
                    << search << " offset " << offset << " rows " << rows;
            }
        }
        sqlite3_close(db);
    }

    // Each count on a new read-only connection, as a keystroke opens them.
    int kept(const std::string &search)
    {
        sqlite3 *db = nullptr;
        EXPECT_EQ(openRomCacheDb(kDb, CacheOpen::ReadOnly, &db), SQLITE_OK);
        int hits = countSearchHits(db, kTable, "pinyin", search);
        // The connection is closed after every count, so whatever a later call reuses has to live
        // outside it.
        sqlite3_close(db);
        return hits;
    }
    sqlite3 *writer = nullptr;
};

TEST_F(SearchHits, KeptCountAgreesWithThePlainCountAndThePageRows)
{
    // Names with LIKE signs, a backslash, mixed case, an empty key and several-byte characters,
    // plus a folder row. "axb" is there to tell "a_b" as plain text from "a_b" as a pattern, which
    // would match both.
    addGames(writer, {{"100% Pure", "1p", 0},
                      {"a_b", "ab", 0},
                      {"axb", "axb", 0},
                      {"Back\\slash", "bs", 0},
                      {"Plain", "P", 0},
                      {"超级马里奥", "cjmla", 0},
                      {"ÉCOLE", "ecole", 0},
                      {"école", "école", 0},
                      {"Folder AB", "fab", 1},
                      {"", "", 0},
                      {"MiXeD CaSe", "mxcs", 0},
                      // The same name again: the id decides between them.
                      {"Plain", "pl", 0},
                      {"plain", "pab", 0},
                      {"a_b", "xab", 0}});
    const char *const queries[] = {"%",  "_",  "a_b",  "\\", "A",  "pure", "zz",  "超级", "马", "É",
                                   "é",  "ab", "AB",   "cs", "x",  "ole",  "%P",  "_b",  " ", "1",
                                   "b\\s", "CJ", "école", "Pure%", "a%b"};
    for (const char *query : queries) {
        // The limit of 1000 rows is far above the 14 added, so the single page below holds every
        // hit and its size can stand for the count.
        const int plain = countSearchHitsPlain(writer, kTable, "pinyin", query);
        EXPECT_EQ(kept(query), plain) << query;
        EXPECT_EQ(static_cast<int>(pageRows(writer, query, 0, 1000, false).size()), plain) << query;
        expectSamePages(query);
    }
    // Asked again, now from the kept initials.
    for (const char *query : queries)
        EXPECT_EQ(kept(query), countSearchHitsPlain(writer, kTable, "pinyin", query)) << query;
}

TEST_F(SearchHits, KeptCountFollowsEveryChangeOfTheDatabase)
{
    // Each step below changes the table through the writer and then asks again on a new
    // connection, which must notice the change.
    addGames(writer, {{"Mario", "m", 0}, {"Metroid", "m", 0}});
    EXPECT_EQ(kept("m"), 2);
    expectSamePages("m");
    addGames(writer, {{"Mega Man", "mm", 0}});
    EXPECT_EQ(kept("m"), 3) << "a game added";
    expectSamePages("m");
    ASSERT_EQ(sqlite3_exec(writer, ("DELETE FROM " + kTable + " WHERE disp = 'Metroid'").c_str(), nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    EXPECT_EQ(kept("m"), 2) << "a game removed";
    expectSamePages("m");
    // The number of rows and their ids stay the same here, so only the changed texts can tell the
    // kept initials are stale. Mario and Mega Man keep their names, so a count of 0 also shows
    // that disp is not searched.
    ASSERT_EQ(sqlite3_exec(writer, ("UPDATE " + kTable + " SET pinyin = 'x', opinyin = 'x'").c_str(), nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(kept("m"), 0) << "keys changed in place";
    // Only the name changes and the searched texts do not, yet the pages must show the new names.
    ASSERT_EQ(sqlite3_exec(writer, ("UPDATE " + kTable + " SET disp = 'A' || disp").c_str(), nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    expectSamePages("x");

    // The file deleted and built anew with the same number of games.
    sqlite3_close(writer);
    // Left null so that TearDown has nothing to close if an assertion returns before the new
    // database is open; sqlite3_close accepts a null pointer.
    writer = nullptr;
    ASSERT_EQ(unlink(kDb.c_str()), 0);
    ASSERT_EQ(openRomCacheDb(kDb, CacheOpen::ReadWrite, &writer), SQLITE_OK);
    ASSERT_EQ(recreateRomTable(writer, kTable), 0);
    // Two games again, as before the file was replaced. Initials left from the old file, where
    // both keys were "x", would give 0 for "m" and for "z".
    addGames(writer, {{"Mario", "m", 0}, {"Zelda", "z", 0}});
    EXPECT_EQ(kept("m"), 1);
    EXPECT_EQ(kept("z"), 1);
    expectSamePages("m");
}

} // namespace
