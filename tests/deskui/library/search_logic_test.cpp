/*
 * Tests the steps from typed text to listed games: the pinyin table and the initials made from it,
 * mapping a match back to bytes of the name, and search over several emulators. In that search an
 * emulator with hits becomes a segment, the segments are joined into one run of rows, and a page
 * is split into jobs for the segments it touches. Small databases written straight into the card
 * folders feed the segment tests, and the list test runs its jobs by hand. The splitting of long
 * names into lines is checked at the end.
 */
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/detail_names.h"
#include "deskui/library/model/pinyin_initials.h"
#include "deskui/library/model/pinyin_table.h"
#include "deskui/library/model/rom_cache_db.h"
#include "deskui/library/multi_db_cached_text_menu.h"
#include "deskui/library/search_segments.h"
#include "deskui/shell/pinyin_match.h"
#include "library_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Walks the whole table once for order and form, then looks up a few known characters, and last
// checks the map loaded from it.
TEST(PinyinTable, GeneratedFromTheReadingTable)
{
    ASSERT_GT(thePinyinDataCount, 20000u);
    bool letters[26] = {};
    for (size_t i = 0; i < thePinyinDataCount; ++i) {
        const PinyinPair &pair = thePinyinData[i];
        if (i > 0) {
            // Strictly rising codes rule out duplicates as well as disorder. The binary search
            // below depends on the order, and the map size check on there being no duplicates.
            ASSERT_LT(thePinyinData[i - 1].code, pair.code) << "sorted, each code point once";
        }
        const std::string syllable = pair.syllable;
        ASSERT_GE(syllable.size(), 2u) << std::hex << pair.code;
        // The last character is the tone, 1 to 5, so the shortest entry is one letter and a digit.
        ASSERT_TRUE(syllable.back() >= '1' && syllable.back() <= '5') << syllable;
        ASSERT_TRUE(syllable[0] >= 'a' && syllable[0] <= 'z') << syllable;
        letters[syllable[0] - 'a'] = true;
    }
    EXPECT_FALSE(letters['i' - 'a'] || letters['u' - 'a'] || letters['v' - 'a']) << "no syllable begins so";
    // The first Mandarin reading of well-known characters, tone as a digit
    // and u-umlaut as v.
    const struct {
        uint32_t code;
        const char *syllable;
    } known[] = {
        {0x4E00, "yi1"}, {0x4E2D, "zhong1"}, {0x56FD, "guo2"}, {0x597D, "hao3"}, {0x5973, "nv3"}, {0x8D85, "chao1"},
    };
    for (const auto &row : known) {
        const PinyinPair *end = thePinyinData + thePinyinDataCount;
        // lower_bound gives the first entry not below the code, which may be a neighbour or the
        // end, so both are ruled out before the syllable is read.
        const PinyinPair *found = std::lower_bound(thePinyinData, end, row.code,
                                                   [](const PinyinPair &pair, uint32_t code) { return pair.code < code; });
        ASSERT_TRUE(found != end && found->code == row.code) << std::hex << row.code;
        EXPECT_STREQ(found->syllable, row.syllable) << std::hex << row.code;
    }
    loadPinyinMap();
    EXPECT_EQ(gPinyinMap.size(), thePinyinDataCount);
    EXPECT_EQ(gPinyinMap.at(0x3400), "qiu1");
}

TEST(PinyinInitials, MixedText)
{
    // The initials are looked up in the loaded map, so it is loaded here and the test does not
    // depend on another one having run first.
    loadPinyinMap();
    struct Case {
        const char *name;
        const char *initials;
    } cases[] = {
        {"Super Mario 3", "Super Mario 3"},
        {"超级", "cj"},
        {"超级Mario 2", "cjMario 2"},
        {"魂斗罗", "hdl"},
        {"★Star", " Star"},       // not an ideograph: a blank
        {"\xE8\xB6", " "},         // cut inside its last character
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetPinyinInitials2(c.name), c.initials) << c.name;
}

// A match is found in the initials, one letter for a Chinese character, but reported as bytes of
// the name. "ml" sits at letters 2 and 3 of "cjmla"; with three bytes to a character that is byte
// 6 and length 6. In "Go 超级" the three single-byte characters before the match put it at byte 3.
TEST(PinyinStrstr, MatchMapsBackToTheName)
{
    loadPinyinMap();
    struct Case {
        const char *label;
        const char *typed;
        int result;
        int startByte;
        int length;
    } cases[] = {
        {"Street Fighter", "fi", 0, 7, 2},
        {"Street Fighter", "FI", 0, 7, 2},
        {"超级马里奥", "ml", 0, 6, 6},
        {"Go 超级", "cj", 0, 3, 6},
        {"Tetris", "zz", -1, 0, 0},
    };
    for (const Case &c : cases) {
        const std::string initials = GetPinyinInitials2(c.label);
        const char *start = nullptr;
        int length = 0;
        ASSERT_EQ(PinyinStrstr(c.label, initials.c_str(), c.typed, &start, &length), c.result) << c.label;
        // Start and length are compared only for a match.
        if (c.result == 0) {
            EXPECT_EQ(start - c.label, c.startByte) << c.label;
            EXPECT_EQ(length, c.length) << c.label;
        }
    }
    // Initials longer than the name (a stale cache row) never point past it.
    const char *start = nullptr;
    int length = 0;
    // "xy" stands at position 2 of the initials, but the two-letter name has already ended there,
    // so the answer is no match.
    EXPECT_EQ(PinyinStrstr("ab", "abxy", "xy", &start, &length), -1);
}

// Sets only the counts, so the calls tested with these segments have no connection or emulator to
// work with.
std::vector<SearchSegment> segmentsOf(std::vector<int> counts)
{
    std::vector<SearchSegment> segments;
    for (int count : counts) {
        SearchSegment segment;
        segment.count = count;
        segments.push_back(std::move(segment));
    }
    return segments;
}

TEST(SearchSegments, RowsAndPageJobs)
{
    // Counts 3, 4 and 2 give rows 0-2, 3-6 and 7-8. Row 6 is therefore local row 3 of segment 1,
    // and row 9 is the first one outside.
    auto segments = segmentsOf({3, 4, 2});
    struct Row {
        int r;
        bool found;
        size_t segment;
        int local;
    } rows[] = {{0, true, 0, 0}, {2, true, 0, 2}, {3, true, 1, 0}, {6, true, 1, 3},
                {7, true, 2, 0}, {8, true, 2, 1}, {9, false, 0, 0}, {-1, false, 0, 0}};
    for (const Row &row : rows) {
        // Starting values that no expected row has, so a call that returns true without setting
        // them fails the checks.
        size_t segment = 99;
        int local = -1;
        ASSERT_EQ(locateSearchRow(segments, row.r, &segment, &local), row.found) << row.r;
        if (row.found) {
            EXPECT_EQ(segment, row.segment) << row.r;
            EXPECT_EQ(local, row.local) << row.r;
        }
    }
    EXPECT_EQ(segmentsTotal(segments), 9);

    // A plan takes what is left of the segment holding the index, then goes on at row 0 of the
    // next. Index 1 with length 5 takes rows 1-2 of segment 0 and the other 3 rows from segment 1.
    // Index 5 with length 5 finds only 4 rows before the end, and index 9 is the total, so no job
    // is made.
    struct Plan {
        int index, len;
        std::vector<std::vector<int>> jobs; // segment, first, rows
    } plans[] = {
        {1, 5, {{0, 1, 2}, {1, 0, 3}}},       // starts 2 rows before a segment's end
        {0, 9, {{0, 0, 3}, {1, 0, 4}, {2, 0, 2}}},
        {5, 5, {{1, 2, 2}, {2, 0, 2}}},       // runs past the last segment
        {4, 1, {{1, 1, 1}}},
        {9, 5, {}},
        {0, 0, {}},
    };
    for (const Plan &plan : plans) {
        auto jobs = planSegmentJobs(segments, plan.index, plan.len);
        std::vector<std::vector<int>> got;
        for (const SegmentJob &job : jobs)
            got.push_back({static_cast<int>(job.segment), job.first, job.rows});
        EXPECT_EQ(got, plan.jobs) << plan.index << "+" << plan.len;
    }
}

// Both folders end in GBA and the search text and row are equal, so only the prefix can keep the
// two keys apart. Without it one emulator's rows could be shown for the other's.
TEST(SearchSegments, KeysOfSameNamedFoldersDiffer)
{
    EmuItem sd = fixture::emulator("/mnt/SDCARD/Roms/GBA");
    EmuItem udisk = fixture::emulator("/mnt/UDISK/Roms/GBA");
    SearchSegment a, b;
    a.keyPrefix = globalSearchKeyPrefix(sd);
    b.keyPrefix = globalSearchKeyPrefix(udisk);
    EXPECT_NE(globalSearchRowKey(a, "sm", 0), globalSearchRowKey(b, "sm", 0));
    EXPECT_NE(globalSearchRowKey(a, "sm", 0), globalSearchRowKey(a, "smb", 0)) << "keys carry the search text";
}

// Writes the cache database directly and creates no game files; the paths in it are only text. Any
// earlier folder is removed first, so the table holds just the given names, and an empty list
// leaves a database with an empty table.
void makeGames(const std::string &rompath, const std::vector<std::string> &initials)
{
    fixture::removeTree(rompath);
    fixture::makeDir(rompath);
    // The file and the table both take their name from romCacheName.
    const std::string name = romCacheName(rompath);
    sqlite3 *db = nullptr;
    ASSERT_EQ(openRomCacheDb(rompath + "/" + name + "_cache7.db", CacheOpen::ReadWrite, &db), SQLITE_OK);
    ASSERT_EQ(recreateRomTable(db, romTableIdentifier(name)), 0);
    sqlite3_stmt *stmt = nullptr;
    // ?1 serves as the name and as all three keys, so a search sees the game's name whichever key
    // it reads.
    const std::string sql = "INSERT INTO " + romTableIdentifier(name) +
                            " (disp, path, imgpath, type, ppath, pinyin, cpinyin, opinyin) VALUES (?1, ?2, '', 0, '.', "
                            "?1, ?1, ?1)";
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
    for (const std::string &game : initials) {
        const std::string path = rompath + "/" + game + ".gba";
        sqlite3_bind_text(stmt, 1, game.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, path.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST(SearchSegments, OnlyEmulatorsWithHitsMakeSegments)
{
    std::vector<EmuItem> emus;
    const char *folders[] = {"/mnt/SDCARD/Roms/S1", "/mnt/SDCARD/Roms/S2", "/mnt/SDCARD/Roms/S3",
                             "/mnt/SDCARD/Roms/S4", "/mnt/SDCARD/Roms/S5"};
    // The list is complete before any segment is opened. Segments keep a pointer to their
    // emulator, and a later push_back could move the elements away from under it.
    for (const char *folder : folders)
        emus.push_back(fixture::emulator(folder));
    // For "sm" the second folder has SmB and sMall but not Mario, and the fourth has both its
    // games: two segments and 4 hits. The first has no match, the third no rows and the fifth no
    // database.
    makeGames(folders[0], {"Tetris", "Zelda"});
    makeGames(folders[1], {"SmB", "Mario", "sMall"});
    makeGames(folders[2], {});
    makeGames(folders[3], {"100%SM", "Sm_x"});
    fixture::removeTree(folders[4]); // no database: none is created

    std::vector<SearchSegment> segments;
    int total = 0;
    for (EmuItem &emu : emus)
        total += openSearchSegment(&emu, 23, "sm", "en.lang", segments);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(total, 4);
    EXPECT_EQ(segments[0].emu, &emus[1]);
    EXPECT_EQ(segments[0].count, 2);
    EXPECT_EQ(segments[1].emu, &emus[3]);
    EXPECT_EQ(segments[1].table, "S4");
    size_t segment = 0;
    int local = 0;
    // Row 2 less the 2 hits of the first segment is local row 0 of the next one.
    ASSERT_TRUE(locateSearchRow(segments, 2, &segment, &local));
    EXPECT_EQ(segment, 1u) << "the row after the second emulator's last hit is the fourth's first";
    EXPECT_EQ(local, 0);
    EXPECT_FALSE(fixture::exists(std::string(folders[4]) + "/S5_cache7.db"));

    // A "%" or "_" in the search text stands for itself.
    std::vector<SearchSegment> literal;
    // "0%" is found once, in "100%SM". As a pattern "m_" would match SmB, Mario and sMall; as
    // plain text it matches none of them, and so adds no segment.
    EXPECT_EQ(openSearchSegment(&emus[3], 23, "0%", "en.lang", literal), 1);
    EXPECT_EQ(openSearchSegment(&emus[1], 23, "m_", "en.lang", literal), 0);

    std::vector<std::shared_ptr<DBCacheConnection>> retired;
    // Taken before closing, because that empties the segments. The retired list then holds the
    // connection object, so its db member can still be read below.
    auto *connection = segments[0].connection.get();
    closeSearchSegments(segments, retired);
    closeSearchSegments(literal, retired);
    EXPECT_TRUE(segments.empty());
    // Two connections from the first search and one from the literal "0%".
    ASSERT_EQ(retired.size(), 3u);
    EXPECT_EQ(retired[0].get(), connection);
    EXPECT_EQ(connection->db, nullptr) << "a queued job finds no database";
}

TEST(SearchSegments, CountFindsWhatThePageQueryFinds)
{
    // The count runs contains_nocase, the page rows LIKE with the escaped
    // pattern: both must take the same rows.
    sqlite3 *db = nullptr;
    // contains_nocase is not built into SQLite, so the connection comes from openRomCacheDb. An
    // in-memory database is enough, as the statement reads no table.
    ASSERT_EQ(openRomCacheDb(":memory:", CacheOpen::ReadWrite, &db), SQLITE_OK);
    const char *texts[] = {"Super Mario", "SUPER", "100%sm", "a_b", "a\\b", "ÉCOLE école", "", "smsm", "xS"};
    const char *needles[] = {"sm", "SU", "er m", "%", "_", "\\", "0%s", "é", "É", "co", "smsm", "S", ""};
    for (const char *text : texts) {
        for (const char *needle : needles) {
            sqlite3_stmt *stmt = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT contains_nocase(?1, ?2), ?1 LIKE ?3 ESCAPE '\\'", -1, &stmt,
                                         nullptr),
                      SQLITE_OK);
            sqlite3_bind_text(stmt, 1, text, -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 2, needle, -1, SQLITE_STATIC);
            // Kept in a variable because SQLITE_STATIC makes SQLite use the caller's bytes, which
            // must stay valid until the step is done.
            const std::string pattern = likeContainsPattern(needle);
            sqlite3_bind_text(stmt, 3, pattern.c_str(), -1, SQLITE_STATIC);
            ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
            EXPECT_EQ(sqlite3_column_int(stmt, 0), sqlite3_column_int(stmt, 1)) << text << " / " << needle;
            sqlite3_finalize(stmt);
        }
    }
    sqlite3_close(db);
}

TEST(GlobalSearchList, RowsOfSameNamedFoldersStayApart)
{
    // The emulator list is global, so it is emptied before and after the test.
    clearEmusApps();
    // Two emulators whose folders (and so tables) share the name "GBA".
    const char *folders[] = {"/mnt/SDCARD/Roms/GBA", "/mnt/SDCARD/Roms/NONE", "/mnt/UDISK/Roms/GBA"};
    // The folder without a hit lies between the two that share a name, so segment numbers and
    // emulator numbers differ.
    makeGames(folders[0], {"Smash A1", "Smash A2", "Smash A3"});
    makeGames(folders[1], {"Tetris"});
    makeGames(folders[2], {"Smash B1", "Smash B2"});
    for (const char *folder : folders) {
        auto emu = std::make_unique<EmuItem>(fixture::emulator(folder));
        emu->label = folder;
        gEmuList.push_back(std::move(emu));
    }
    MultiDBCachedTextMenu list("");
    std::vector<DBCacheWorker *> jobs;
    // Jobs the list would queue are collected here instead, so the test decides when they run and
    // has to delete them.
    list.mJobSink = &jobs;
    list.researchFor("sm");
    ASSERT_EQ(list.getListNum(), 5);
    ASSERT_EQ(jobs.size(), 2u) << "the first page spans both segments";
    // The page covers 3 rows of the first GBA folder and then starts at row 0 of the second.
    EXPECT_EQ(jobs[0]->rows(), 3);
    EXPECT_EQ(jobs[1]->first(), 0);
    EXPECT_EQ(jobs[1]->rows(), 2);
    for (DBCacheWorker *job : jobs) {
        // The work runs on the test's own thread, so the rows are in place before itemAt asks for
        // them.
        job->work();
        delete job;
    }
    jobs.clear();
    std::vector<std::string> labels;
    // Both folders have local rows 0 and 1. If they shared keys, a label of one would appear in
    // the place of the other.
    for (int r = 0; r < 5; ++r) {
        TextMenuItemProvider *item = list.itemAt(r);
        ASSERT_NE(item, nullptr) << r;
        labels.push_back(item->getLabel());
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Smash A1", "Smash A2", "Smash A3", "Smash B1", "Smash B2"}));
    EXPECT_EQ(list.getItemByIndex(5), nullptr);

    // From the last row DOWN goes to row 0; the job reloads only what the
    // cache lacks.
    list.restorePos(4, 0, 4);
    for (DBCacheWorker *job : jobs)
        delete job;
    // The jobs from restoring the position are deleted without being run, so the move starts with
    // an empty list.
    jobs.clear();
    list.moveForward();
    EXPECT_EQ(list.mCurrPos, 0);
    // An empty text lists nothing and opens no database.
    list.researchFor("");
    EXPECT_EQ(list.getListNum(), 0);
    EXPECT_TRUE(list.segments().empty());
    for (DBCacheWorker *job : jobs)
        delete job;
    // The job vector is declared after the list and destroyed before it, so the list must stop
    // pointing to it.
    list.mJobSink = nullptr;
    clearEmusApps();
}

// A line takes 15 bytes, and a hyphen is added when the cut falls inside a word. "Words end here "
// is cut at a blank and gets none, and the second blank opens the next line. There are at most
// four lines: of 70 letters 60 are shown, the last line has no hyphen and the other 10 letters are
// left out.
TEST(DetailNames, SplitAcrossUtf8Characters)
{
    const std::string seventy(70, 'a');
    struct Case {
        std::string name;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"Fifteen bytes!!", {"Fifteen bytes!!"}},
        {"Sixteen bytes!!!", {"Sixteen bytes!!-", "!"}},
        {"Words end here  and go on", {"Words end here ", " and go on"}},
        {seventy, {std::string(15, 'a') + "-", std::string(15, 'a') + "-", std::string(15, 'a') + "-",
                   std::string(15, 'a')}},
        {"abc超级马里奥兄弟", {"abc超级马里-", "奥兄弟"}},
        // Byte 15 falls inside the fifth Chinese character (bytes 14-16):
        // the first line keeps it whole.
        {"ab超级马里奥兄弟", {"ab超级马里奥-", "兄弟"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitNames(c.name), c.lines) << c.name;
}

} // namespace
