/*
 * Exercises the ROM cache from building to deletion with real files and SQLite databases under
 * fixed paths such as /mnt/SDCARD/Roms. Many tests lay out a ROM folder, open it through build()
 * or search(), then compare the returned count with what a separate read-only connection finds in
 * the file. Others run the same code as a LibraryJob and wait for it before looking at results.
 * Progress counters and emulator lists are globals shared by the tests, so the test class resets
 * the counters and folders beforehand and empties the lists afterwards.
 */
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/library_job.h"
#include "deskui/library/model/rom_cache_db.h"
#include "deskui/library/model/rom_cache_files.h"
#include "deskui/library/model/rom_count.h"
#include "deskui/library/model/rom_database.h"
#include "deskui/library/model/sdcard_layout.h"
#include "library_fixture.h"
#include "sandbox_support.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

using fixture::Rows;

namespace {

const std::string kRoms = "/mnt/SDCARD/Roms/FC";
const std::string kDb = kRoms + "/FC_cache7.db";

class RomCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing at the start also covers leftovers of a run that was cut short. Files placed
        // elsewhere, such as directly in /mnt/SDCARD, are not covered and must be removed by the
        // test that makes them.
        fixture::removeTree("/mnt/SDCARD/Roms");
        fixture::removeTree("/mnt/P2EXT");
        fixture::removeTree("/sys/block/mmcblk0");
        sScanning = false;
        sScanningCount = 0;
        sTotalCount = 0;
    }
    void TearDown() override { clearEmusApps(); }

    static void games(const std::string &folder, std::initializer_list<const char *> names)
    {
        for (const char *name : names)
            fixture::touch(folder + "/" + name);
    }
    // Opens the view of the folder ppath, the empty string being the top one, and creates the
    // cache if needed. The result counts the rows of that view with folders as rows: five files
    // beside Sub give 6, and Sub itself gives its own 2.
    static int build(EmuItem &emu, const std::string &ppath = "", std::vector<GroupItem> *groups = nullptr)
    {
        return CreateRomDatabase(&emu, nullptr, on_item_added_to_db, ppath, "", "en.lang", groups);
    }
    // Differs from build() in passing a search text and no item callback. The result is the number
    // of hits, and 0 when there is no usable database.
    static int search(EmuItem &emu, const std::string &text)
    {
        return CreateRomDatabase(&emu, nullptr, nullptr, "", text, "en.lang", nullptr);
    }
};

// Reduces the groups to plain pairs so that one comparison checks letters, counts and order
// together.
std::vector<std::pair<std::string, int>> groupsOf(const std::vector<GroupItem> &groups)
{
    std::vector<std::pair<std::string, int>> out;
    for (const GroupItem &group : groups)
        out.emplace_back(group.letter, group.count);
    return out;
}

// A list stand-in that records what the open step hands it.
class RecordingList : public RomDatabaseList {
public:
    void setRowCount(int count) override { rows = count; }
    std::vector<GroupItem> *letterGroups() override { return &groups; }
    int prepareDB(const char *dbPath, const char *tableName, const char *ppath) override
    {
        // Joined into one string so that a single comparison covers all three arguments.
        prepared = std::string(dbPath) + "|" + tableName + "|" + ppath;
        return 0;
    }
    // Starts at -1 so that a call with 0 rows can be told from no call at all.
    int rows = -1;
    std::vector<GroupItem> groups;
    std::string prepared;
};

} // namespace

TEST(RomCacheNames, FileAndQuotedTable)
{
    EXPECT_EQ(romCacheName("/mnt/SDCARD/Roms/FC"), "FC");
    EXPECT_EQ(romCacheName("FC"), "FC");
    // The name is whatever follows the last slash, so a trailing slash leaves it empty.
    EXPECT_EQ(romCacheName("/mnt/SDCARD/Emus/FC/"), "");
    EXPECT_EQ(romCacheDbPath(fixture::emulator("/mnt/SDCARD/Roms/FC")), "/mnt/SDCARD/Roms/FC/FC_cache7.db");
    EXPECT_EQ(romCacheDbPath(fixture::emulator("")), "/_cache7.db");
    // Quotes inside the name are doubled and the suffix goes inside the outer quotes, which keeps
    // the whole name one SQL identifier.
    EXPECT_EQ(romTableIdentifier("My \"FC\""), "\"My \"\"FC\"\"_roms\"");
    // The percent sign, underscore and backslash each get a backslash in front; only the outer
    // percent signs remain wildcards.
    EXPECT_EQ(likeContainsPattern("a%b_c\\"), "%a\\%b\\_c\\\\%");
}

TEST_F(RomCache, FolderNamesWithQuotesBuildTheirOwnTable)
{
    // The names try a double quote, one that would end the identifier and start a new statement,
    // and a single quote that would end a string literal.
    for (std::string name : {"My \"Best\" Games", "x\"; DROP TABLE t; --", "it's"}) {
        const std::string folder = "/mnt/SDCARD/Roms/" + name;
        games(folder, {"a.nes", "b.nes"});
        EmuItem emu = fixture::emulator(folder);
        EXPECT_EQ(build(emu), 2) << name;
        const std::string db = folder + "/" + name + "_cache7.db";
        // The underscore in this LIKE pattern matches any character, so the exact name is compared
        // separately below.
        Rows tables = fixture::query(db, "SELECT name FROM sqlite_master WHERE type='table' AND name LIKE '%_roms'");
        ASSERT_EQ(tables.size(), 1u) << name;
        EXPECT_EQ(tables[0][0], name + "_roms");
        EXPECT_EQ(emu.romsnum, 2);
        EXPECT_EQ(build(emu), 2) << "second open uses the built table";
    }
}

TEST_F(RomCache, BuiltDatabaseIsKeptUntilDeleted)
{
    games(kRoms, {"a.nes", "b.nes"});
    EmuItem emu = fixture::emulator(kRoms);
    EXPECT_EQ(build(emu), 2);
    games(kRoms, {"c.nes"});
    // Still 2, because the existing table has rows for the top folder and c.nes, added later, is
    // not looked for.
    EXPECT_EQ(build(emu), 2);
    EXPECT_EQ(fixture::query(kDb, "SELECT count(*) FROM FC_roms")[0][0], "2");

    // A sub-folder view without rows rebuilds the whole database.
    EXPECT_EQ(build(emu, "Nowhere"), 3);
    EXPECT_EQ(fixture::query(kDb, "SELECT count(*) FROM FC_roms")[0][0], "3");
    EXPECT_EQ(emu.romsnum, 3);
}

TEST_F(RomCache, ForeignFileInPlaceOfTheDatabaseIsReplaced)
{
    games(kRoms, {"a.nes", "b.nes"});
    // These bytes are no SQLite header, so the file cannot be read as a database and has to give
    // way to a new one.
    fixture::touch(kDb, std::string(4096, 'x'));
    EmuItem emu = fixture::emulator(kRoms);
    EXPECT_EQ(build(emu), 2);
    EXPECT_EQ(fixture::query(kDb, "SELECT count(*) FROM FC_roms")[0][0], "2");

    // A database without our table is filled in place.
    fixture::removeTree(kDb);
    sqlite3 *db = nullptr;
    sqlite3_open(kDb.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE other(x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(build(emu), 2);
    // The query returns a row only if the table "other" is still there, which shows that the file
    // was filled and not swapped for a new one.
    EXPECT_EQ(fixture::query(kDb, "SELECT count(*) FROM other")[0][0], "0");
}

TEST_F(RomCache, BuildReplacesTheCacheWhole)
{
    games(kRoms, {"a.nes", "b.nes"});
    EmuItem emu = fixture::emulator(kRoms);
    // A build cut short earlier left its file behind.
    fixture::touch(kDb + "-build", std::string(4096, 'x'));
    ASSERT_EQ(build(emu), 2);
    EXPECT_FALSE(fixture::exists(kDb + "-build"));

    // A reader of the cache keeps the whole old one while a new one is built
    // (here for a view that has no rows) and put in its place.
    sqlite3 *reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(kDb.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    fixture::touch(kRoms + "/c.nes");
    std::vector<GroupItem> groups;
    EXPECT_EQ(build(emu, "Nowhere", &groups), 3);
    EXPECT_EQ(fixture::query(kDb, "SELECT count(*) FROM FC_roms")[0][0], "3");
    sqlite3_stmt *stmt = nullptr;
    // Prepared only after the swap: this connection still holds the file it opened and counts 2,
    // while the fresh connection above counted 3.
    ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT count(*) FROM FC_roms", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 2);
    sqlite3_finalize(stmt);
    sqlite3_close(reader);
    // The list's open step hands over a cache with its page index made.
    EXPECT_EQ(fixture::query(kDb, "SELECT count(*) FROM sqlite_master WHERE name = 'FC_roms_page_pinyin'")[0][0],
              "1");
    EXPECT_FALSE(fixture::exists(kDb + "-build"));
}

TEST_F(RomCache, SearchFindsTheGamesOfACacheBuiltAnewInTheSameShape)
{
    // Same length of names, same count: the new file could pass for the old.
    games(kRoms, {"Mario.nes"});
    EmuItem emu = fixture::emulator(kRoms);
    ASSERT_EQ(build(emu), 1);
    // Searching before the swap matters, since it lets the search code see the old file first.
    // Anything it kept from that file would make the later searches find Mario instead of Zelda.
    EXPECT_EQ(search(emu, "m"), 1);
    ASSERT_EQ(unlink((kRoms + "/Mario.nes").c_str()), 0);
    games(kRoms, {"Zelda.nes"});
    // The database must go by hand, because build() would keep using an existing one with rows.
    ASSERT_EQ(unlink(kDb.c_str()), 0);
    ASSERT_EQ(build(emu), 1);
    EXPECT_EQ(search(emu, "z"), 1);
    EXPECT_EQ(search(emu, "m"), 0);
}

TEST_F(RomCache, SearchOnlyReads)
{
    games(kRoms, {"a.nes"});
    EmuItem emu = fixture::emulator(kRoms);
    // The game is on disk, yet there are no hits: search reads the database and not the folder.
    EXPECT_EQ(search(emu, "a"), 0);
    EXPECT_FALSE(fixture::exists(kDb)) << "a search must not create the database";

    fixture::touch(kDb, std::string(4096, 'x'));
    EXPECT_EQ(search(emu, "a"), 0);
    EXPECT_EQ(sandbox::readFile(kDb), std::string(4096, 'x')) << "a search must not replace a file";
}

TEST_F(RomCache, SearchTextMatchesItselfLiterally)
{
    games(kRoms, {"100% Pure.nes", "a_b.nes", "axb.nes", "Back\\slash.nes", "Plain.nes"});
    EmuItem emu = fixture::emulator(kRoms);
    ASSERT_EQ(build(emu), 5);
    struct Case {
        const char *text;
        // Unescaped, "%" would match all five names and "a_b" would match axb.nes too. "A" ignores
        // case and hits every name but "100% Pure.nes".
        int hits;
    } cases[] = {{"%", 1}, {"_", 1}, {"a_b", 1}, {"\\", 1}, {"A", 4}, {"pure", 1}, {"zz", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(search(emu, c.text), c.hits) << c.text;
}

TEST_F(RomCache, LetterGroupsFollowTheListOrder)
{
    games(kRoms, {"alpha.nes", "Beta.nes", "bravo.nes", "%pct.nes", "_under.nes", "Sub/sub1.nes", "Sub/Sa.nes"});
    EmuItem emu = fixture::emulator(kRoms);
    std::vector<GroupItem> groups;
    build(emu, "", &groups);
    using G = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(groupsOf(groups), (G{{"DIRECTORY", 1}, {"%", 1}, {"_", 1}, {"A", 1}, {"B", 2}}));

    // The first call created the cache and this one reads it, and both must give the same groups.
    // The vector is still filled from before, so equal groups also show that it is replaced and
    // not added to. The counts 1+1+1+1+2 add up to the 6 rows.
    EXPECT_EQ(build(emu, "", &groups), 6);
    EXPECT_EQ(groupsOf(groups), (G{{"DIRECTORY", 1}, {"%", 1}, {"_", 1}, {"A", 1}, {"B", 2}}));
    EXPECT_EQ(build(emu, "Sub", &groups), 2);
    // Both sub1.nes and Sa.nes fall under S, whatever their case.
    EXPECT_EQ(groupsOf(groups), (G{{"S", 2}}));
}

TEST_F(RomCache, ChineseSortKeyOnlyForShortNames)
{
    EmuItem emu = fixture::emulator(kRoms);
    EXPECT_STREQ(romSortKeyColumn(emu, "ch.lang"), "pinyin");
    // The "cpinyin" key needs both this flag and ch.lang; either one alone gives "pinyin".
    emu.shortname = true;
    EXPECT_STREQ(romSortKeyColumn(emu, "ch.lang"), "cpinyin");
    EXPECT_STREQ(romSortKeyColumn(emu, "en.lang"), "pinyin");
}

TEST_F(RomCache, BuilderWaitsForAnotherConnection)
{
    games(kRoms, {"a.nes"});
    EmuItem emu = fixture::emulator(kRoms);
    build(emu);
    fixture::touch(kRoms + "/b.nes");

    sqlite3 *holder = nullptr;
    ASSERT_EQ(sqlite3_open(kDb.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    int result = -1;
    // "Nowhere" has no rows and so forces a rebuild while the holder has the database locked. The
    // result is read only after join(), so the two threads never touch it at once.
    std::thread builder([&] { result = build(emu, "Nowhere"); });
    // Gives the builder time to run into the lock. It has to wait for the COMMIT and then still
    // find both games, not give up on a busy database.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    builder.join();
    EXPECT_EQ(result, 2);
    EXPECT_EQ(fixture::query(kDb, "SELECT count(*) FROM FC_roms")[0][0], "2");
}

TEST_F(RomCache, GameCountsOpenOnlyExistingDatabases)
{
    games(kRoms, {"a.nes", "b.nes", "Sub/c.nes"});
    auto built = std::make_unique<EmuItem>(fixture::emulator(kRoms));
    build(*built);
    // Both counts start out wrong, 0 here and 9 below, so the expected 3 and 0 can only come from
    // the job writing them.
    built->romsnum = 0;
    auto missing = std::make_unique<EmuItem>(fixture::emulator("/mnt/SDCARD/Roms/GB"));
    games("/mnt/SDCARD/Roms/GB", {"x.gb"});
    missing->romsnum = 9;
    // The global lists own the items from here on, so the checks reach them through the lists;
    // TearDown empties both.
    gEmuList.push_back(std::move(built));
    gBestEmuList.push_back(std::move(missing));

    LibraryJob job;
    ASSERT_EQ(job.start("enableswapthread", prepare_job, nullptr), 0);
    EXPECT_EQ(job.wait(), 0);
    EXPECT_FALSE(sScanning);
    EXPECT_EQ(gEmuList[0]->romsnum, 3);
    EXPECT_EQ(gBestEmuList[0]->romsnum, 0);
    EXPECT_FALSE(fixture::exists("/mnt/SDCARD/Roms/GB/GB_cache7.db"));
}

TEST_F(RomCache, CheckBuildsOnlyMissingDatabasesWithGames)
{
    games(kRoms, {"a.nes", "b.nes"});
    // A file by this name is enough to count as an existing database. Its text would be lost if
    // the check tried to open and repair it, and the test reads it back to see that it is
    // unchanged.
    fixture::touch(kDb, "not opened at all");
    games("/mnt/SDCARD/Roms/GB", {"x.gb", "y.gbc", "notes.txt"});
    fixture::makeDir("/mnt/SDCARD/Roms/MD");
    games("/mnt/SDCARD/Roms/MD", {"readme.txt"});
    for (const char *folder : {"/mnt/SDCARD/Roms/FC", "/mnt/SDCARD/Roms/GB", "/mnt/SDCARD/Roms/MD"})
        gEmuList.push_back(std::make_unique<EmuItem>(fixture::emulator(folder)));

    LibraryJob job;
    ASSERT_EQ(job.start("rombrowser", check_emu_dbs_thread, nullptr), 0);
    EXPECT_EQ(job.wait(), 2);
    EXPECT_FALSE(sScanning);
    EXPECT_EQ(sTotalCount, 0);
    EXPECT_EQ(sScanningCount, 3);
    EXPECT_EQ(sandbox::readFile(kDb), "not opened at all");
    // Once a database is built, notes.txt gets a row beside x.gb and y.gbc, whereas readme.txt on
    // its own does not get one built for MD.
    EXPECT_EQ(fixture::query("/mnt/SDCARD/Roms/GB/GB_cache7.db", "SELECT count(*) FROM GB_roms")[0][0], "3");
    EXPECT_FALSE(fixture::exists("/mnt/SDCARD/Roms/MD/MD_cache7.db"));
}

TEST_F(RomCache, OpenStepHandsTheListItsDatabase)
{
    games(kRoms, {"a.nes", "b.zip", "Sub/c.nes", "Sub/Deep/d.nes"});
    EmuItem emu = fixture::emulator(kRoms);
    RecordingList list;
    PrepareRomBrowserData data{&list, &emu, 23, "", ""};
    LibraryJob job;
    ASSERT_EQ(job.start("rombrowser", prepare_rom_browser_menu_thread, &data), 0);
    job.wait();
    EXPECT_FALSE(sScanning);
    EXPECT_EQ(list.rows, 3); // a, b and the folder row of Sub
    // An empty folder path reaches the list as ".", while "Sub" below is passed on as it is.
    EXPECT_EQ(list.prepared, kDb + "|FC|.");
    // DIRECTORY for Sub, A for a.nes and B for b.zip.
    EXPECT_EQ(groupsOf(list.groups).size(), 3u);
    // The total is the quick count (every depth), the count what was handled.
    EXPECT_EQ(sTotalCount, 6);
    EXPECT_EQ(sScanningCount, 4);

    RecordingList sub;
    PrepareRomBrowserData subData{&sub, &emu, 23, "Sub", ""};
    // Called directly on this thread, which is fine once the job has ended; the database it made
    // already serves the Sub view.
    prepare_rom_browser_menu_thread(&subData);
    EXPECT_EQ(sub.rows, 1);
    EXPECT_EQ(sub.prepared, kDb + "|FC|Sub");
}

TEST_F(RomCache, ProgressTotalIsSetOnce)
{
    games(kRoms, {"a.nes", "b.nes"});
    EmuItem emu = fixture::emulator(kRoms);
    before_db_created(&emu);
    EXPECT_EQ(sTotalCount, 2);
    // A second count would now find 3 games, so a total of 2 shows that one already set is kept.
    games(kRoms, {"c.nes"});
    before_db_created(&emu);
    EXPECT_EQ(sTotalCount, 2);
}

TEST_F(RomCache, RemoveAllDeletesEveryFormatBesideTheRoms)
{
    // Removal covers names ending in _cache.db or in the older and current numbers tried here,
    // with any name in front, as old_cache6.db shows. Hidden files, the number 8, other .db names
    // and a further suffix are left alone.
    games(kRoms, {"a.nes", "FC_cache.db", "FC_cache3.db", "FC_cache7.db", "old_cache6.db", ".FC_cache7.db",
                  "FC_cache8.db", "notes.db", "FC_cache7.db.bak"});
    games("/mnt/SDCARD/Roms/Best", {"Best_cache7.db"});
    gEmuList.push_back(std::make_unique<EmuItem>(fixture::emulator(kRoms)));
    gBestEmuList.push_back(std::make_unique<EmuItem>(fixture::emulator("/mnt/SDCARD/Roms/Best")));
    // The result is not a count of files: five are deleted here across the two lists.
    EXPECT_EQ(removeAllDBFiles(), 1);
    for (const char *gone : {"FC_cache.db", "FC_cache3.db", "FC_cache7.db", "old_cache6.db"})
        EXPECT_FALSE(fixture::exists(kRoms + "/" + gone)) << gone;
    for (const char *kept : {"a.nes", ".FC_cache7.db", "FC_cache8.db", "notes.db", "FC_cache7.db.bak"})
        EXPECT_TRUE(fixture::exists(kRoms + "/" + kept)) << kept;
    EXPECT_FALSE(fixture::exists("/mnt/SDCARD/Roms/Best/Best_cache7.db"));
}

TEST_F(RomCache, RemoveAllOnACardOfAnotherSystem)
{
    fixture::touch("/sys/block/mmcblk0/mmcblk0p1/size");
    fixture::touch("/sys/block/mmcblk0/mmcblk0p2/size");
    fixture::touch("/mnt/SDCARD/kernel.img");
    ASSERT_TRUE(sdcardOfOtherPlatform());
    // In this folder GB.db goes too, though it lacks the _cache part; only the dot file stays. The
    // database beside the ROMs is not touched on such a card.
    games("/mnt/P2EXT/.dbs", {"FC_cache7.db", "GB.db", ".keep"});
    games(kRoms, {"FC_cache7.db"});
    gEmuList.push_back(std::make_unique<EmuItem>(fixture::emulator(kRoms)));
    EXPECT_EQ(removeAllDBFiles(), 1);
    EXPECT_FALSE(fixture::exists("/mnt/P2EXT/.dbs/FC_cache7.db"));
    EXPECT_FALSE(fixture::exists("/mnt/P2EXT/.dbs/GB.db"));
    EXPECT_TRUE(fixture::exists("/mnt/P2EXT/.dbs/.keep"));
    EXPECT_TRUE(fixture::exists(kDb));
    // SetUp does not clear this file, and leaving it would make the next test see a kernel file
    // too early.
    fixture::removeTree("/mnt/SDCARD/kernel.img");
}

TEST_F(RomCache, CardLayoutNeedsBothPartitionsAndAKernelFile)
{
    EXPECT_FALSE(sdcardOfOtherPlatform());
    // The conditions are added one at a time, so each check shows that what is there so far is not
    // enough.
    fixture::touch("/sys/block/mmcblk0/mmcblk0p1/size");
    fixture::makeDir("/mnt/SDCARD/KERNEL");
    fixture::touch("/mnt/SDCARD/.KERNEL");
    EXPECT_FALSE(sdcardOfOtherPlatform());
    fixture::touch("/sys/block/mmcblk0/mmcblk0p2/size");
    EXPECT_FALSE(sdcardOfOtherPlatform()) << "a folder and a dot file are no kernel file";
    // A regular file whose name starts with "kernel" in any case will do; it need not be the whole
    // name.
    fixture::touch("/mnt/SDCARD/KeRnEl_v2");
    EXPECT_TRUE(sdcardOfOtherPlatform());
    for (const char *path : {"/mnt/SDCARD/KERNEL", "/mnt/SDCARD/.KERNEL", "/mnt/SDCARD/KeRnEl_v2"})
        fixture::removeTree(path);
}

TEST(LibraryJobHandOff, BusyUntilTheBodyEnds)
{
    // The thread body is a lambda without captures, so it reaches these as statics and gets the
    // answer through its argument.
    static std::atomic<bool> release;
    // Linux limits thread names to 15 characters and a terminator.
    static char threadName[16];
    static int answer = 42;
    release = false;
    // Set to non-zero values so that the reset done by start() can be seen.
    sScanningCount = 5;
    sTotalCount = 7;
    LibraryJob job;
    ASSERT_EQ(job.start("rombrowser", [](void *arg) -> int {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pthread_getname_np(pthread_self(), threadName, sizeof threadName);
        sScanning = false;
        return *static_cast<int *>(arg);
    }, &answer), 0);
    // The body is held back by release and cannot have cleared the flag yet, so this check does
    // not depend on thread timing.
    EXPECT_TRUE(sScanning);
    EXPECT_EQ(sScanningCount, 0);
    EXPECT_EQ(sTotalCount, 0);
    release = true;
    while (sScanning)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The flag drops inside the body, before it returns, so wait() is still needed to get the 42
    // and to be sure that the thread has finished.
    EXPECT_EQ(job.wait(), 42);
    EXPECT_STREQ(threadName, "rombrowser");
    EXPECT_FALSE(job.running());
}
