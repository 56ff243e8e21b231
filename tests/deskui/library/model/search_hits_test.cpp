#include "deskui/library/model/rom_cache_db.h"
#include "deskui/library/model/rom_page_query.h"
#include "deskui/library/model/search_hits_cache.h"
#include "library_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

const std::string kFolder = "/mnt/SDCARD/Roms/SH";
const std::string kDb = kFolder + "/SH_cache7.db";
const std::string kTable = romTableIdentifier("SH");

struct Game {
    const char *key;
    const char *initials;
    int type;
};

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
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

// The rows the list's search page query finds: what the count must agree with.
int pageRows(sqlite3 *db, const std::string &search)
{
    RomPage page;
    if (prepareRomPage(db, kTable, "pinyin", ".", search, 0, 1000, 0, &page) != SQLITE_OK)
        return -1;
    int rows = 0;
    while (sqlite3_step(page.stmt) == SQLITE_ROW)
        ++rows;
    sqlite3_finalize(page.stmt);
    return rows;
}

class SearchHits : public ::testing::Test {
protected:
    void SetUp() override
    {
        forgetKeptSearchInitials();
        fixture::removeTree(kFolder);
        fixture::makeDir(kFolder);
        ASSERT_EQ(openRomCacheDb(kDb, CacheOpen::ReadWrite, &writer), SQLITE_OK);
        ASSERT_EQ(recreateRomTable(writer, kTable), 0);
    }
    void TearDown() override { sqlite3_close(writer); }

    // Each count on a new read-only connection, as a keystroke opens them.
    int kept(const std::string &search)
    {
        sqlite3 *db = nullptr;
        EXPECT_EQ(openRomCacheDb(kDb, CacheOpen::ReadOnly, &db), SQLITE_OK);
        int hits = countSearchHits(db, kTable, "pinyin", search);
        sqlite3_close(db);
        return hits;
    }
    sqlite3 *writer = nullptr;
};

TEST_F(SearchHits, KeptCountAgreesWithThePlainCountAndThePageRows)
{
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
                      {"MiXeD CaSe", "mxcs", 0}});
    const char *const queries[] = {"%",  "_",  "a_b",  "\\", "A",  "pure", "zz",  "超级", "马", "É",
                                   "é",  "ab", "AB",   "cs", "x",  "ole",  "%P",  "_b",  " ", "1",
                                   "b\\s", "CJ", "école", "Pure%", "a%b"};
    for (const char *query : queries) {
        const int plain = countSearchHitsPlain(writer, kTable, "pinyin", query);
        EXPECT_EQ(kept(query), plain) << query;
        EXPECT_EQ(pageRows(writer, query), plain) << query;
    }
    // Asked again, now from the kept initials.
    for (const char *query : queries)
        EXPECT_EQ(kept(query), countSearchHitsPlain(writer, kTable, "pinyin", query)) << query;
}

TEST_F(SearchHits, KeptCountFollowsEveryChangeOfTheDatabase)
{
    addGames(writer, {{"Mario", "m", 0}, {"Metroid", "m", 0}});
    EXPECT_EQ(kept("m"), 2);
    addGames(writer, {{"Mega Man", "mm", 0}});
    EXPECT_EQ(kept("m"), 3) << "a game added";
    ASSERT_EQ(sqlite3_exec(writer, ("DELETE FROM " + kTable + " WHERE disp = 'Metroid'").c_str(), nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    EXPECT_EQ(kept("m"), 2) << "a game removed";
    ASSERT_EQ(sqlite3_exec(writer, ("UPDATE " + kTable + " SET pinyin = 'x', opinyin = 'x'").c_str(), nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(kept("m"), 0) << "keys changed in place";

    // The file deleted and built anew with the same number of games.
    sqlite3_close(writer);
    writer = nullptr;
    ASSERT_EQ(unlink(kDb.c_str()), 0);
    ASSERT_EQ(openRomCacheDb(kDb, CacheOpen::ReadWrite, &writer), SQLITE_OK);
    ASSERT_EQ(recreateRomTable(writer, kTable), 0);
    addGames(writer, {{"Mario", "m", 0}, {"Zelda", "z", 0}});
    EXPECT_EQ(kept("m"), 1);
    EXPECT_EQ(kept("z"), 1);
}

} // namespace
