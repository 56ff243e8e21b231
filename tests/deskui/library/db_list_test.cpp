/*
 * Drives a paged, SQLite-backed game list against a real cache database built in the test's own
 * ROM folder. Most tests call makeDatabase() to write rows and game files, then open() to attach a
 * list and wait for its first page. After that they either poll with waitForRow(), because pages
 * arrive asynchronously, or load rows at once with runJob(). Cursor moves, searches, removals and
 * letter jumps are then checked through the list's public fields and the files and tables they
 * change. The recent list, saved places and change flags are process globals, so the fixture
 * resets them before the test body runs.
 */
#include "deskui/library/db_cached_text_menu.h"
#include "deskui/library/emu_action.h"
#include "deskui/library/model/favourites_file.h"
#include "deskui/library/model/letter_groups.h"
#include "deskui/library/model/library_flags.h"
#include "deskui/library/model/recent_list.h"
#include "deskui/library/model/rom_cache_db.h"
#include "deskui/library/model/rom_page_query.h"
#include "deskui/library/model/rom_win_idx.h"
#include "deskui/library/model/view_summary.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/notify_window.h"
#include "deskui/shell/toast.h"
#include "deskui/shell/window.h"
#include "library_fixture.h"

#include "common/settings_store.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "sandbox_support.h"

namespace {

// The last folder name, FC, is also the stem of the database file and of the table FC_roms. The
// tests repeat it as a literal in their SQL and in prepareDB(), so a change here has to be made
// there too.
const std::string kRoms = "/mnt/SDCARD/Roms/FC";
const std::string kDb = kRoms + "/FC_cache7.db";

// One table row as a test states it. type 0 is a game file and 1 a folder; ppath is "." for the
// ROM folder itself or the name of a sub-folder; pinyin is the sort key, which may differ from the
// shown name or be empty.
struct Row {
    std::string disp;
    int type;
    std::string ppath;
    std::string pinyin;
    std::string imgpath;
};

// Wipes the ROM folder before building, so extra files a test needs there must be added after this
// call. The ASSERT macros return from this helper alone: after a failure here the calling test
// still goes on.
void makeDatabase(const std::vector<Row> &rows)
{
    fixture::removeTree(kRoms);
    fixture::makeDir(kRoms);
    sqlite3 *db = nullptr;
    ASSERT_EQ(openRomCacheDb(kDb, CacheOpen::ReadWrite, &db), SQLITE_OK);
    ASSERT_EQ(recreateRomTable(db, romTableIdentifier("FC")), 0);
    sqlite3_stmt *stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "INSERT INTO \"FC_roms\" (disp, path, imgpath, type, ppath, pinyin, cpinyin, opinyin) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    for (const Row &row : rows) {
        // {"Dr Mario", 0, "Sub"} gets the path kRoms/Sub/Dr Mario.nes, while {"Hacks", 1, "."}
        // gets kRoms/Hacks with no extension. A folder row creates nothing on disk; a test that
        // needs the directory makes it itself.
        std::string folder = row.ppath == "." ? kRoms : kRoms + "/" + row.ppath;
        std::string path = folder + "/" + row.disp + (row.type == 0 ? ".nes" : "");
        if (row.type == 0)
            fixture::touch(path, "rom");
        // SQLITE_TRANSIENT has SQLite take its own copy of the text. The last bind depends on
        // that, since its "o" + pinyin string is a temporary that is gone before the step.
        sqlite3_bind_text(stmt, 1, row.disp.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, path.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, row.imgpath.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 4, row.type);
        sqlite3_bind_text(stmt, 5, row.ppath.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 6, row.pinyin.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 7, row.pinyin.c_str(), -1, SQLITE_TRANSIENT);
        // The "o" in front makes this column differ from the other two key columns, so a test can
        // tell which one a getter read: key "b" is stored here as "ob".
        sqlite3_bind_text(stmt, 8, ("o" + row.pinyin).c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        // A stepped statement must be reset before it takes new bindings. The reset keeps the old
        // values, which does no harm because the next row binds all eight again.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// n games "Game 000" ... with the sort key of their number.
std::vector<Row> games(int n)
{
    // The zero padding makes text order equal number order up to 999, so row n of the opened list
    // is "Game n": "g009" sorts before "g010", where "g9" would sort after "g10".
    std::vector<Row> rows;
    for (int i = 0; i < n; ++i) {
        char name[16];
        snprintf(name, sizeof name, "Game %03d", i);
        char key[16];
        snprintf(key, sizeof key, "g%03d", i);
        rows.push_back({name, 0, ".", key, ""});
    }
    return rows;
}

// Records the page jobs instead of running them.
class RecordingList : public DBCachedTextMenu {
public:
    using DBCachedTextMenu::DBCachedTextMenu;
    // Called by the base class's cursor methods through the virtual call. As nothing is loaded,
    // the test that uses this class needs no database and can check the requested ranges alone.
    void queuePage(int first, int rows) override { jobs.emplace_back(first, rows); }
    // First row and row count of each request, in the order they were made.
    std::vector<std::pair<int, int>> jobs;
};

// Shared ground for the list tests: one emulator record plus helpers to open a list and get rows
// into its cache, by waiting or by running the job directly.
class DbList : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body. The favourites and toast files are
    // deleted because tests read them back or take their absence as a result.
    void SetUp() override
    {
        ASSERT_EQ(InitKeyShm(&gShmInfo), 0);
        emu = fixture::emulator(kRoms);
        emu.label = "FC";
        gRecentList.clear();
        gRomIdxs.clear();
        gFavoriteChanged = gRecentListChanged = false;
        unlink(FAVOURITES_FILE);
        unlink(TOAST_FILE);
        fixture::makeDir("/tmp/orvani_osd");
    }

    // A list open on the database, its first page loaded.
    std::unique_ptr<DBCachedTextMenu> open(int count, const std::string &search = "")
    {
        // The count is given by the caller and not worked out here. It must be the number of rows
        // whose ppath is ".": 12 games and "Mario" make 13, with a game in "Sub" left out.
        auto list = std::make_unique<DBCachedTextMenu>("FC", &emu, 23, search, nullptr, nullptr);
        list->setRowCount(count);
        EXPECT_EQ(list->prepareDB(kDb.c_str(), "FC", "."), 0);
        // An empty list has no row 0, so waiting for it would use up the whole timeout and record
        // a failure.
        if (count > 0)
            waitForRow(*list, 0);
        return list;
    }

    // Polls up to 400 times with 5 ms between tries, so it gives up after at least two seconds.
    // The failure it records is not fatal: the test carries on with a null pointer, which is why
    // many callers assert on the result before using it.
    static TextMenuItemProvider *waitForRow(DBCachedTextMenu &list, int row)
    {
        for (int i = 0; i < 400; ++i) {
            if (auto *item = list.itemAt(row))
                return item;
            SDL_Delay(5);
        }
        ADD_FAILURE() << "row " << row << " never loaded";
        return nullptr;
    }

    // Runs one page job here, on the test thread.
    static std::pair<int, int> runJob(DBCachedTextMenu &list, int first, int rows)
    {
        // makeJob() hands over ownership of the worker. Because work() runs to its end here, the
        // rows can be read with itemAt() right after, without polling. The returned pair is the
        // range really queried, or (-1, 0) when no query was needed.
        std::unique_ptr<DBCacheWorker> job(list.makeJob(first, rows));
        job->work();
        return {job->queriedOffset, job->queriedRows};
    }

    // Lists take this by pointer, so it has to outlive them. Tests set fields such as shortname,
    // launch or extlist before opening the list.
    EmuItem emu;
};

// An emulator of short names shows the game-name library's name, asked with
// the file's name without its extension as the scan asks.
TEST_F(DbList, ShortNamesShowTheNameOfTheTitleTable)
{
    // Tab-separated fields: a language file name, the game file's name without extension, and the
    // title to show. There is no line for "zelda", which gives the fallback case its row.
    fixture::touch("/var/lib/orvani-host/titledex.tsv", "en.lang\tsmb\tSuper Mario Bros\n");
    makeDatabase({{"smb", 0, ".", "smb", ""}, {"zelda", 0, ".", "zelda", ""}});
    emu.shortname = true;
    auto list = open(2);
    EXPECT_EQ(waitForRow(*list, 0)->getLabel(), "Super Mario Bros");
    EXPECT_EQ(waitForRow(*list, 1)->getLabel(), "zelda") << "no name in the table: the stored one";
    list.reset();
    unlink("/var/lib/orvani-host/titledex.tsv");
}

TEST_F(DbList, JobQueriesOnlyFromTheFirstRowNotCached)
{
    makeDatabase(games(30));
    auto list = open(30);
    // The first page (0..5) came with the open; rows 10 and 11 now.
    EXPECT_EQ(runJob(*list, 10, 2), std::make_pair(10, 2));
    // Rows 10 to 15 are wanted and 10 and 11 are already cached, so the query starts at 12 and
    // takes the remaining 4.
    EXPECT_EQ(runJob(*list, 10, 6), std::make_pair(12, 4));
    EXPECT_EQ(runJob(*list, 10, 6), std::make_pair(-1, 0)) << "all cached: no query";
    EXPECT_EQ(runJob(*list, 0, 6), std::make_pair(-1, 0));
    // Rows cached out of order do not hide the gap before them.
    EXPECT_EQ(runJob(*list, 20, 1), std::make_pair(20, 1));
    // Rows 18 to 23 are wanted and only 20 is cached. Since 18 itself is missing, the query covers
    // the full six and reads row 20 again; starting after the highest cached row would leave 18
    // and 19 empty.
    EXPECT_EQ(runJob(*list, 18, 6), std::make_pair(18, 6));
    for (int row : {10, 15, 18, 23})
        ASSERT_NE(list->itemAt(row), nullptr) << row;
    EXPECT_EQ(list->itemAt(15)->getLabel(), "Game 015");
    EXPECT_EQ(list->itemAt(23)->getLabel(), "Game 023");
    // Row 24 was in none of the requested ranges, so a job must not have read past its end at 23.
    EXPECT_EQ(list->itemAt(24), nullptr);
}

// Pages read from the end of the view must hold the very rows the plain
// reading from the start gives, ties included.
TEST_F(DbList, PagesReadFromEitherEndAgree)
{
    // The sort keys differ only in case, and two thirds of the rows also share the name "Same", so
    // the order rests on how ties are settled rather than on the key.
    std::vector<Row> rows;
    for (int i = 0; i < 23; ++i)
        rows.push_back({i % 3 ? "Same" : "Game " + std::to_string(i), 0, ".", i % 2 ? "k" : "K", ""});
    rows.push_back({"Dir", 1, ".", "", ""});
    // Lies in a sub-folder and must not show up in the view of ".": 23 games and one folder make
    // the 24 rows expected below.
    rows.push_back({"Other", 0, "Sub", "a", ""});
    makeDatabase(rows);
    sqlite3 *db = nullptr;
    ASSERT_EQ(openRomCacheDb(kDb, CacheOpen::ReadOnly, &db), SQLITE_OK);
    // Reads one page and returns its paths in view order, with the direction used. The total is
    // what lets prepareRomPage() work out a distance from the end; the reference read passes 0 for
    // it.
    auto read = [&](int offset, int count, int total) {
        RomPage page;
        EXPECT_EQ(prepareRomPage(db, "\"FC_roms\"", "pinyin", ".", "", offset, count, total, &page), SQLITE_OK);
        std::vector<std::string> paths;
        while (sqlite3_step(page.stmt) == SQLITE_ROW)
            paths.push_back(reinterpret_cast<const char *>(sqlite3_column_text(page.stmt, 1)));
        sqlite3_finalize(page.stmt);
        // A reversed page steps its last row first, so it is turned round before comparing.
        if (page.reversed)
            std::reverse(paths.begin(), paths.end());
        return std::make_pair(paths, page.reversed);
    };
    const auto all = read(0, 24, 0).first;
    ASSERT_EQ(all.size(), 24u);
    EXPECT_EQ(all[0], kRoms + "/Dir") << "folders first";
    bool sawReversed = false;
    // Slides a six-row window over the 24 rows one at a time, from offset 0 to 18, so that a page
    // starts at each position near the point where the direction changes.
    for (int offset = 0; offset + 6 <= 24; ++offset) {
        auto [paths, reversed] = read(offset, 6, 24);
        sawReversed |= reversed;
        EXPECT_EQ(paths, std::vector<std::string>(all.begin() + offset, all.begin() + offset + 6)) << offset;
    }
    // Without this the loop would also pass if no page had been read from the end.
    EXPECT_TRUE(sawReversed);
    sqlite3_close(db);
}

// The groups counted along the page index must be the groups of one scan
// over the view, whatever the first characters: the case pairs, the signs
// between the capitals and the small letters, several-byte characters, an
// empty key.
TEST_F(DbList, LetterGroupsAlongTheIndexMatchTheScan)
{
    std::vector<Row> rows;
    // The literals are split after the hex escapes because an escape takes in as many hex digits
    // as follow: joined, the "1" or "a" would become part of the last byte's escape.
    const char *keys[] = {"", "", "@x", "Abc", "abd", "ABE", "[q", "_u", "`v", "zz", "Zy", "{w", "\xc3\xa9" "1",
                          "\xc3\x89" "2", "\xc3\xa9" "3", "\xe4\xb8\xad" "a", "\xe4\xb8\xad" "b", "%p", "9", "~"};
    int n = 0;
    for (const char *key : keys)
        rows.push_back({"g" + std::to_string(n++), 0, ".", key, ""});
    rows.push_back({"Dir", 1, ".", "", ""});
    rows.push_back({"inner", 0, "Dir", "b", ""});
    makeDatabase(rows);
    sqlite3 *db = nullptr;
    ASSERT_EQ(openRomCacheDb(kDb, CacheOpen::ReadWrite, &db), SQLITE_OK);
    const std::string table = romTableIdentifier("FC");
    std::vector<GroupItem> scanned, seeked;
    // The same call runs before and after ensureRomPageIndex(), and the two results are compared.
    // Creating the index first would leave no index-free result to compare with.
    computeLetterGroups(db, table, "pinyin", ".", false, scanned);
    ASSERT_EQ(ensureRomPageIndex(db, "FC", "pinyin"), SQLITE_OK);
    computeLetterGroups(db, table, "pinyin", ".", false, seeked);
    sqlite3_close(db);
    // Reduces the groups to pairs of letter and count, which gtest can compare and print.
    auto flat = [](const std::vector<GroupItem> &groups) {
        std::vector<std::pair<std::string, int>> out;
        for (const GroupItem &g : groups)
            out.emplace_back(g.letter, g.count);
        return out;
    };
    EXPECT_EQ(flat(seeked), flat(scanned));
    ASSERT_GE(seeked.size(), 4u);
    EXPECT_EQ(seeked[0].letter, "DIRECTORY");
    // The two games with an empty key form their own group right after the folders. The folder row
    // also has an empty key but is counted under DIRECTORY, hence 2 and not 3.
    EXPECT_EQ(seeked[1].letter, "");
    EXPECT_EQ(seeked[1].count, 2);
    // 20 keys give 20 games, and "Dir" adds one. "inner" belongs to the view of "Dir", so it is
    // not counted here.
    int total = 0;
    for (const GroupItem &g : seeked)
        total += g.count;
    EXPECT_EQ(total, 21) << "every game of the view once, plus the folder";
}

TEST_F(DbList, ARowTakenThisFrameOutlivesItsEviction)
{
    makeDatabase(games(300));
    auto list = open(300);
    // Taking the row through itemAt() is what ties it to the current frame; the pointer is then
    // held while later pages push the row out of the cache.
    TextMenuItemProvider *held = list->itemAt(0);
    ASSERT_NE(held, nullptr);
    // 49 jobs of six rows load rows 6 to 299, more than the cache keeps, so the oldest entries
    // have to go.
    for (int first = 6; first < 300; first += 6)
        runJob(*list, first, 6);
    EXPECT_EQ(list->itemAt(0), nullptr) << "evicted by the later pages";
    EXPECT_EQ(held->getLabel(), "Game 000") << "still alive for the rest of the frame";
    // Begins the next frame, after which a pointer taken earlier may no longer be used. The test
    // reads held for the last time before this.
    list->refresh();
}

TEST_F(DbList, MovesQueueTheRowsAroundTheNewCursor)
{
    RecordingList list("FC", &emu, 23, "", nullptr, nullptr);
    list.setRowCount(20);
    // One move and what must follow from it. A forward move asks for up to six rows from the new
    // cursor: at 17 of 20 that is {17, 3}. A backward move asks for up to six rows ending at the
    // cursor: at 9 that is {4, 6}, at 2 it is {0, 3}.
    struct Case {
        const char *what;
        int from;
        // Goes into mWrap. In the cases below it matters for the backward move at row 0: with it
        // the cursor goes to 19, without it the cursor stays and 66 is returned. The forward move
        // on the last row goes to 0 even with it off.
        bool wrap;
        // A plain function pointer is enough because the lambdas below capture nothing.
        int (*move)(RecordingList &);
        int result;
        int cursor;
        std::pair<int, int> job;
    } cases[] = {
        {"forward", 3, true, [](RecordingList &l) { return l.moveForward(); }, 0, 4, {4, 6}},
        {"forward near the end", 16, true, [](RecordingList &l) { return l.moveForward(); }, 0, 17, {17, 3}},
        {"forward on the last row", 19, false, [](RecordingList &l) { return l.moveForward(); }, 0, 0, {0, 6}},
        {"backward", 10, true, [](RecordingList &l) { return l.moveBackward(); }, -1, 9, {4, 6}},
        {"backward near the top", 3, true, [](RecordingList &l) { return l.moveBackward(); }, -1, 2, {0, 3}},
        {"backward wrapping", 0, true, [](RecordingList &l) { return l.moveBackward(); }, -1, 19, {14, 6}},
        {"backward at the top edge", 0, false, [](RecordingList &l) { return l.moveBackward(); }, 66, 0, {0, 1}},
        {"page up", 3, true, [](RecordingList &l) { return l.pageUp(); }, 0, 0, {0, 1}},
        {"page up", 15, true, [](RecordingList &l) { return l.pageUp(); }, 0, 9, {4, 6}},
        {"page down", 5, true, [](RecordingList &l) { return l.pageDown(); }, 0, 11, {11, 6}},
        {"page down to the last row", 16, true, [](RecordingList &l) { return l.pageDown(); }, 0, 19, {19, 1}},
    };
    // One list serves all the cases, so cursor, wrap setting and recorded jobs are set anew for
    // each.
    for (const Case &c : cases) {
        list.mCurrPos = c.from;
        list.mWrap = c.wrap;
        list.jobs.clear();
        EXPECT_EQ(c.move(list), c.result) << c.what << " from " << c.from;
        EXPECT_EQ(list.mCurrPos, c.cursor) << c.what << " from " << c.from;
        // Exactly one request is expected even where the cursor cannot move. The check is fatal
        // because jobs[0] is read next.
        ASSERT_EQ(list.jobs.size(), 1u) << c.what;
        EXPECT_EQ(list.jobs[0], c.job) << c.what << " from " << c.from;
    }

    list.jobs.clear();
    list.restorePos(12, 10, 15);
    list.restorePos(30, 2, 40); // neither fits: cursor and page stay
    // Clears the page as in a list that has not been laid out yet. Restoring the page 0 to 0 must
    // still ask for six rows, not one.
    list.mPageStart = list.mPageEnd = 0;
    list.restorePos(4, 0, 0);
    EXPECT_EQ(list.jobs, (std::vector<std::pair<int, int>>{{10, 6}, {10, 6}, {0, 6}}));
    EXPECT_EQ(list.mCurrPos, 4);
}

TEST_F(DbList, RowsComeFoldersFirstInSortKeyOrder)
{
    // Stored in neither name nor key order, so the result has to come from the query's sorting.
    // "inner" is in the "Hacks" folder, which leaves four rows in this view.
    makeDatabase({{"zeta", 0, ".", "z", "/mnt/SDCARD/Imgs/FC/zeta.png"},
                  {"Alpha", 0, ".", "A", ""},
                  {"beta", 0, ".", "b", ""},
                  {"Hacks", 1, ".", "", "/mnt/SDCARD/Imgs/FC/Hacks.png"},
                  {"inner", 0, "Hacks", "i", ""}});
    sandbox::writeFile(FAVOURITES_FILE, "{\"label\":\"beta\",\"rompath\":\"" + kRoms + "/beta.nes\"}\n");
    auto list = open(4);
    EXPECT_FALSE(list->mShowRowNumber) << "a folder row turns the numbers off";
    std::vector<std::string> labels;
    for (int row = 0; row < 4; ++row) {
        TextMenuItemProvider *item = waitForRow(*list, row);
        // A row that did not load turns into a readable mismatch in the comparison instead of a
        // null dereference.
        labels.push_back(item ? item->getLabel() : "<none>");
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Hacks", "Alpha", "beta", "zeta"}));

    auto *folder = dynamic_cast<EmuAction *>(list->itemAt(0)->getAction());
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->type, 1);
    EXPECT_FALSE(folder->isFile);
    EXPECT_EQ(folder->folder, "Hacks");
    EXPECT_STREQ(list->getImgByIndex(0), "/mnt/SDCARD/Imgs/FC/Hacks.png");
    EXPECT_EQ(list->getImgByIndex(1), nullptr) << "no image, no entry";

    auto *game = dynamic_cast<EmuAction *>(list->itemAt(2)->getAction());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->rompath, kRoms + "/beta.nes");
    // The window type that open() gave the list, passed on to the row's action.
    EXPECT_EQ(game->mWinType, 23);
    EXPECT_EQ(game->launchIndex, -1);
    EXPECT_TRUE(list->itemAt(2)->isFavourite());
    EXPECT_FALSE(list->itemAt(1)->isFavourite());
    EXPECT_EQ(list->itemAt(2)->getSubLabel(), "") << "the emulator's label only while searching";
    EXPECT_EQ(list->itemAt(2)->getPinyin(), "b");
    // Comes from the opinyin column, where makeDatabase() stored "o" + "b".
    EXPECT_EQ(list->itemAt(2)->getOriginalPinyin(), "ob");
    EXPECT_EQ(list->itemAt(2)->getFileName(), "beta");
}

TEST_F(DbList, CacheKeysCarryPrefixSearchAndRow)
{
    // Prefix, search text and row are joined by underscores. An empty search keeps its place, so
    // the plain view's row 12 gets the double underscore and cannot be mistaken for a search's
    // row.
    EXPECT_EQ(dbCacheKey("FC", "", 12), "FC__12");
    EXPECT_EQ(dbCacheKey("FC", "ma", 0), "FC_ma_0");
    makeDatabase(games(8));
    auto list = open(8);
    ASSERT_NE(waitForRow(*list, 5), nullptr);
    EXPECT_NE(list->mItemCache.get("FC__5"), nullptr);
    // The list has eight rows, but opening it loads just the first page, 0 to 5.
    EXPECT_EQ(list->mItemCache.get("FC__6"), nullptr);
}

TEST_F(DbList, SearchReplacesTheViewAndRemembersTheUnfilteredPlace)
{
    std::vector<Row> rows = games(12);
    rows.push_back({"Mario", 0, ".", "mr", ""});
    rows.push_back({"Dr Mario", 0, "Sub", "drmr", ""});
    makeDatabase(rows);
    auto list = open(13);
    // Cursor and page are set by hand to values that differ from each other and from a fresh
    // list's, so a mixed-up field in the saved place would show.
    list->mCurrPos = 7;
    list->mPageStart = 3;
    list->mPageEnd = 8;

    list->search("");
    EXPECT_EQ(list->getListNum(), 13) << "an empty text changes nothing";
    EXPECT_EQ(list->mCurrPos, 7);

    // The text is found in the sort keys "mr" and "drmr", since neither shown name contains it.
    // "Dr Mario" lies in "Sub" and so was not part of the 13 rows before.
    list->search("mr");
    EXPECT_EQ(list->getListNum(), 2);
    EXPECT_EQ(list->mCurrPos, 0);
    ASSERT_EQ(gRomIdxs.size(), 1u);
    // The place is stored under the ROM folder's path, with the cursor and page from before the
    // search replaced the view.
    EXPECT_EQ(gRomIdxs[0].key, kRoms);
    EXPECT_EQ(gRomIdxs[0].cursor, 7);
    EXPECT_EQ(gRomIdxs[0].pageStart, 3);
    EXPECT_EQ(gRomIdxs[0].pageEnd, 8);
    auto *first = waitForRow(*list, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getLabel(), "Dr Mario") << "every sub-folder, by shown name";
    EXPECT_EQ(first->getSubLabel(), "FC");
    ASSERT_NE(waitForRow(*list, 1), nullptr);
    EXPECT_EQ(list->itemAt(1)->getLabel(), "Mario");

    list->search("xyz");
    EXPECT_EQ(list->getListNum(), 0);
    EXPECT_EQ(list->mCurrPos, 0);
    // Read directly and not through waitForRow(), which would time out and report a failure for a
    // row that is not meant to exist.
    EXPECT_EQ(list->itemAt(0), nullptr);
}

TEST_F(DbList, RemovingAGameTakesFileRowFavouritesAndRecentEntry)
{
    makeDatabase(games(10));
    auto list = open(10);
    // Set by hand so that the count can be checked after the removal: the list goes down to 9
    // while this stays 10.
    list->mGroups = {{"G", 10}};
    // The same name in another emulator's folder is another game.
    const std::string sameName = "{\"label\":\"Game 002\",\"launch\":\"y\",\"rompath\":\"/other/Game 002.nes\"}\n";
    // Four lines for four cases: the game itself by its path, the same label with another path, a
    // label without a path, and a line that does not parse. The rewrite keeps the second and third
    // and drops the others.
    sandbox::writeFile(FAVOURITES_FILE, "{\"label\":\"Game 002\",\"launch\":\"x\",\"rompath\":\"" + kRoms +
                                            "/Game 002.nes\"}\n" + sameName +
                                            "{\"label\":\"Game 003\",\"launch\":\"x\"}\n"
                                            "not json\n");
    add2RecentList("Game 002", "x", (kRoms + "/Game 002.nes").c_str(), "", 23, true);
    add2RecentList("Other", "x", "/elsewhere.nes", "", 23, true);

    DeleteRomAction action(list.get(), 2);
    EXPECT_EQ(action.dowork(nullptr), 60);
    EXPECT_FALSE(fixture::exists(kRoms + "/Game 002.nes"));
    EXPECT_TRUE(fixture::query(kDb, "SELECT id FROM \"FC_roms\" WHERE disp = 'Game 002'").empty());
    EXPECT_EQ(sandbox::readFile(FAVOURITES_FILE), sameName + "{\"label\":\"Game 003\",\"launch\":\"x\"}\n");
    ASSERT_EQ(gRecentList.size(), 1u);
    EXPECT_EQ(gRecentList[0].label, "Other");
    EXPECT_TRUE(gFavoriteChanged && gRecentListChanged);
    EXPECT_EQ(list->getListNum(), 9);
    EXPECT_EQ(list->mGroups[0].count, 10) << "groups stay until the database is opened again";
    // Row 3 was cached under its old number with the first page. After the removal it must be
    // found as row 2, so rows cached from the removed one on cannot be reused as they are.
    auto *moved = waitForRow(*list, 2);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->getLabel(), "Game 003");
}

// With the count, groups and marks kept beside the table, a removal leaves
// the list with the plain count and the rows the plain order gives, on
// both sides of the removed row and of a mark.
TEST_F(DbList, RemovalFromAListWithAKeptSummary)
{
    makeDatabase(games(600));
    sqlite3 *db = nullptr;
    ASSERT_EQ(openRomCacheDb(kDb, CacheOpen::ReadWrite, &db), SQLITE_OK);
    ASSERT_EQ(ensureRomPageIndex(db, "FC", "pinyin"), SQLITE_OK);
    ViewSummary summary;
    // The summary has to be in the database before the list opens, and the page index is made
    // before the summary.
    ASSERT_EQ(keepViewSummary(db, "FC", "pinyin", ".", &summary), SQLITE_OK);
    sqlite3_close(db);
    auto list = open(600);
    // The numbers are rows of the list as it stands at that moment. Going downwards keeps them
    // equal to the game numbers: taking out 300 leaves rows 0 to 299 where they were, so row 256
    // is still Game 256.
    for (int removed : {300, 256, 0}) {
        // A row must be loaded before it can be removed, and most of the 600 are not after
        // opening.
        runJob(*list, removed, 1);
        ASSERT_TRUE(list->removeGame(removed)) << removed;
        // Read again after each removal, so the list is compared with what the table holds now. It
        // spells out the order the list has to follow: key without regard to case, then shown
        // name, then id.
        const fixture::Rows plain =
            fixture::query(kDb, "SELECT disp FROM \"FC_roms\" ORDER BY pinyin COLLATE NOCASE, disp, id");
        EXPECT_EQ(list->getListNum(), static_cast<int>(plain.size()));
        for (int row : {0, 250, 255, 256, 299, 300, 301, static_cast<int>(plain.size()) - 1}) {
            runJob(*list, row, 1);
            ASSERT_NE(list->itemAt(row), nullptr) << row;
            EXPECT_EQ(list->itemAt(row)->getLabel(), plain[row][0]) << "row " << row << " after removing " << removed;
        }
    }
}

TEST_F(DbList, RemovalDeletesOnlyFilesInsideTheRomFolder)
{
    fixture::touch("/mnt/SDCARD/keep.txt", "precious");
    fixture::makeDir(kRoms + "/Sub");
    makeDatabase({{"Hacks", 1, ".", "", ""}, {"a", 0, ".", "a", ""}});
    sqlite3 *db = nullptr;
    ASSERT_EQ(openRomCacheDb(kDb, CacheOpen::ReadWrite, &db), SQLITE_OK);
    // As text the path begins with the ROM folder, but the two ".." steps lead to
    // /mnt/SDCARD/keep.txt. Comparing the beginning of the string would not be enough to refuse
    // it.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE \"FC_roms\" SET path = '/mnt/SDCARD/Roms/FC/../../keep.txt' WHERE disp = 'a'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    fixture::makeDir(kRoms + "/Hacks");
    auto list = open(2);
    ASSERT_NE(waitForRow(*list, 1), nullptr);
    // The folder sorts first, so row 1 is "a" and row 0 is "Hacks". Both removals must be refused,
    // leaving the files, the two table rows and the list's count as they were.
    list->removeItem(1);
    list->removeItem(0);
    EXPECT_EQ(sandbox::readFile("/mnt/SDCARD/keep.txt"), "precious");
    EXPECT_TRUE(fixture::exists(kRoms + "/Hacks"));
    EXPECT_EQ(fixture::query(kDb, "SELECT count(*) FROM \"FC_roms\"")[0][0], "2");
    EXPECT_EQ(list->getListNum(), 2);
    list->removeItem(5); // not loaded: nothing
    EXPECT_FALSE(gFavoriteChanged);

    // Chosen from the menu, a refused delete says so and keeps the row.
    clearPopupList();
    // The return code is the same for a refused and a completed delete; what tells them apart is
    // the notice window in gPopupList.
    EXPECT_EQ(DeleteRomAction(list.get(), 1).dowork(nullptr), CODE_BACK);
    EXPECT_EQ(list->getListNum(), 2);
    ASSERT_EQ(gPopupList.size(), 1u);
    EXPECT_NE(dynamic_cast<NotifyWindow *>(gPopupList.back()), nullptr);
    clearPopupList();
    // One that goes through shows nothing.
    fixture::touch(kRoms + "/b.nes", "rom");
    makeDatabase({{"a", 0, ".", "a", ""}, {"b", 0, ".", "b", ""}});
    // makeDatabase() replaced the database file, so a new list is opened on it.
    list = open(2);
    ASSERT_NE(waitForRow(*list, 1), nullptr);
    EXPECT_EQ(DeleteRomAction(list.get(), 1).dowork(nullptr), CODE_BACK);
    EXPECT_EQ(list->getListNum(), 1);
    EXPECT_TRUE(gPopupList.empty());
}

TEST_F(DbList, LetterGroupJumps)
{
    // DIRECTORY 2, A 3, B 3, C 4: rows 0-1, 2-4, 5-7, 8-11.
    makeDatabase({{"d1", 1, ".", "", ""},      {"d2", 1, ".", "", ""},     {"a1", 0, ".", "a1", ""},
                  {"a2", 0, ".", "a2", ""},    {"a3", 0, ".", "A3", ""},   {"b1", 0, ".", "b1", ""},
                  {"b2", 0, ".", "b2", ""},    {"b3", 0, ".", "b3", ""},   {"c1", 0, ".", "c1", ""},
                  {"c2", 0, ".", "c2", ""},    {"c3", 0, ".", "c3", ""},   {"c4", 0, ".", "c4", ""}});
    auto list = open(12);
    list->mGroups = {{"DIRECTORY", 2}, {"A", 3}, {"B", 3}, {"C", 4}};
    // Together with the first page from open() this puts all 12 rows into the cache before the
    // jumps.
    for (int first : {6, 11})
        runJob(*list, first, 6);
    // Sets cursor and page directly and deletes the last toast, so that each step stands alone and
    // toast() shows just what the next jump wrote.
    auto at = [&](int pos, int start, int end) {
        list->mCurrPos = pos;
        list->mPageStart = start;
        list->mPageEnd = end;
        unlink(TOAST_FILE);
    };
    auto toast = [] { return sandbox::fileExists(TOAST_FILE) ? sandbox::readFile(TOAST_FILE) : ""; };

    at(0, 0, 5); // a folder row: to the first game, toast of the next letter
    // Code 15 jumps to the next group and 14 to the one before. In each step of this test the code
    // itself comes back, whether or not the cursor moved, so the cursor, page and toast carry the
    // result.
    EXPECT_EQ(list->handleListCode(15), 15);
    EXPECT_EQ(list->mCurrPos, 2);
    EXPECT_NE(toast().find("\"type\":\"letter\""), std::string::npos);
    EXPECT_NE(toast().find("\"message\":\"A\""), std::string::npos);

    at(3, 0, 5); // A -> B, inside the page
    EXPECT_EQ(list->handleListCode(15), 15);
    EXPECT_EQ(list->mCurrPos, 5);
    EXPECT_NE(toast().find("\"message\":\"B\""), std::string::npos);

    at(5, 0, 5); // B -> C, after the page
    EXPECT_EQ(list->handleListCode(15), 15);
    // Group C starts at 2 + 3 + 3 = 8, but the page starts at 6: with 12 rows and six to a page, a
    // page from 8 would run past the end.
    EXPECT_EQ(list->mCurrPos, 8);
    EXPECT_EQ(list->mPageStart, 6);
    EXPECT_EQ(list->mPageEnd, 11);

    at(9, 6, 11); // the last group: the last page, the cursor stays
    EXPECT_EQ(list->handleListCode(15), 15);
    EXPECT_EQ(list->mCurrPos, 9);
    EXPECT_EQ(list->mPageStart, 6);
    EXPECT_EQ(toast(), "");

    at(2, 0, 5); // L2 from the first letter after the folders: row 0, "Folder"
    EXPECT_EQ(list->handleListCode(14), 14);
    EXPECT_EQ(list->mCurrPos, 0);
    EXPECT_NE(toast().find("\"type\":\"default\""), std::string::npos);
    EXPECT_NE(toast().find("\"message\":\"Folder\""), std::string::npos);

    at(9, 6, 11); // C -> start of B, before the page start
    EXPECT_EQ(list->handleListCode(14), 14);
    EXPECT_EQ(list->mCurrPos, 5);
    // The target lies above the old page, so the page starts at the target itself: 5 to 10.
    EXPECT_EQ(list->mPageStart, 5);
    EXPECT_EQ(list->mPageEnd, 10);
    EXPECT_NE(toast().find("\"message\":\"B\""), std::string::npos);

    at(1, 0, 5); // a folder row does nothing on L2
    EXPECT_EQ(list->handleListCode(14), 14);
    EXPECT_EQ(list->mCurrPos, 1);

    list->mGroups = {{"A", 3}, {"B", 3}};
    at(3, 0, 5); // the first group does nothing
    EXPECT_EQ(list->handleListCode(14), 14);
    EXPECT_EQ(list->mCurrPos, 3);

    list->mGroups = {{"A", 12}};
    at(3, 0, 5); // one group: passed through
    EXPECT_EQ(list->handleListCode(15), 15);
    EXPECT_EQ(list->mCurrPos, 3);
}

TEST_F(DbList, ChoosingAGameHandsItsPathToTheStartScriptAndTheRowComesBack)
{
    std::vector<Row> rows = games(40);
    // Quotes, a variable and backticks would be changed or run by a shell if the path were not
    // quoted in full. The sort key stays "g025", so the game is still row 25.
    rows[25].disp = "Game 025 \"$HOME\" `x`";
    makeDatabase(rows);
    emu.launch = "/mnt/SDCARD/Emus/FC/launch.sh";
    // Writes the number of arguments and then each one on its own line, which shows whether the
    // path arrived in one piece despite its spaces.
    sandbox::writeFile(emu.launch, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > /tmp/launched_with\n");
    fixture::makeDir("/usr/orvani/bin");
    sandbox::writeFile("/usr/orvani/bin/deskui", "#!/bin/sh\nexit 0\n");
    chmod("/usr/orvani/bin/deskui", 0755);
    SetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP, 0);
    SetKeyShm(&gShmInfo, SLOT_NETPLAY, 0);
    unlink("/tmp/cmd_to_run.sh");

    // Four pages of six rows bring the cursor to 24, and the single step after them to 25.
    auto list = open(40);
    for (int i = 0; i < 4; ++i)
        list->handleListCode(13); // R: page down
    list->handleListCode(6);
    list->placePage(list->getListNum()); // as each frame's drawing does
    EXPECT_EQ(list->mCurrPos, 25);
    ASSERT_NE(waitForRow(*list, 25), nullptr);
    const int cursor = list->mCurrPos, start = list->mPageStart, end = list->mPageEnd;
    EXPECT_EQ(list->handleListCode(1), 62) << "A on a game leaves to launch";

    // ORVANI_SOURCE_DIR must be set in the environment, since the start script is taken from the
    // source tree.
    std::string startScript = std::string(getenv("ORVANI_SOURCE_DIR")) + "/tools/start-menu";
    ASSERT_EQ(system(("sh " + startScript + " > /dev/null").c_str()), 0);
    // The leading 1 is the argument count; the path after it must be character for character the
    // file's name.
    EXPECT_EQ(sandbox::readFile("/tmp/launched_with"), "1\n" + kRoms + "/Game 025 \"$HOME\" `x`.nes\n");

    // The menu starts again and its list window puts the list back.
    auto again = open(40);
    again->restorePos(cursor, start, end);
    EXPECT_EQ(again->mCurrPos, 25);
    auto *row = waitForRow(*again, 25);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getLabel(), "Game 025 \"$HOME\" `x`");
}

// "rompath": "" (the emulator's own folder and "/") or a path given with a
// "/" at its end: the cache name and so the table's name before "_roms" are
// empty. The list opened by the open step pages, jumps and searches as any
// other.
TEST_F(DbList, AFolderEndingInASlashPagesAndSearches)
{
    const std::string folder = "/mnt/SDCARD/Emus/FC/";
    fixture::removeTree(folder);
    for (int i = 0; i < 20; ++i) {
        char name[32];
        snprintf(name, sizeof name, "Game %03d.nes", i);
        fixture::touch(folder + name, "rom");
    }
    EmuItem slashed = fixture::emulator(folder);
    slashed.label = "FC";
    DBCachedTextMenu list("FC", &slashed, 23, "", nullptr, nullptr);
    PrepareRomBrowserData data;
    data.list = &list;
    data.emu = &slashed;
    data.winType = 23;
    // Called directly, so its work is done when it returns. The list was given no count before, so
    // the 20 comes from the scan of the folder.
    EXPECT_EQ(prepare_rom_browser_menu_thread(&data), 0);
    ASSERT_EQ(list.getListNum(), 20);
    ASSERT_NE(waitForRow(list, 0), nullptr);

    // Row 15 is outside the first page, so it can appear only if restoring a place also loads that
    // page.
    list.restorePos(15, 12, 17);
    TextMenuItemProvider *row = waitForRow(list, 15);
    ASSERT_NE(row, nullptr) << "a restored page";
    EXPECT_EQ(row->getLabel(), "Game 015");
    list.restorePos(0, 0, 5);
    for (int i = 0; i < 9; ++i)
        list.moveForward();
    ASSERT_NE(waitForRow(list, 9), nullptr) << "a row moved to";
    list.pageDown();
    ASSERT_NE(waitForRow(list, 15), nullptr);

    list.search("e 01");
    // "e 01" occurs in "Game 010" to "Game 019", so ten rows remain and the first is Game 010.
    EXPECT_EQ(list.getListNum(), 10);
    row = waitForRow(list, 0);
    ASSERT_NE(row, nullptr) << "a search's rows";
    EXPECT_EQ(row->getLabel(), "Game 010");
    fixture::removeTree(folder);
}

TEST_F(DbList, RebuildRequest)
{
    EmuItem none = fixture::emulator("");
    DBCachedTextMenu list("X", &none, 23, "", nullptr, nullptr);
    // Code 56 asks for the database to be built again. It returns -1 both when ignored and when
    // carried out, so the rebuild is judged by its effects below.
    EXPECT_EQ(list.onUnhandledEvent(56), -1) << "no ROM folder: ignored";
    EXPECT_EQ(list.onUnhandledEvent(44), -1);

    makeDatabase(games(3));
    fixture::touch(kRoms + "/FC_cache6.db", "old");
    // The scan needs to know which extensions count as games; the files made by makeDatabase() end
    // in .nes.
    emu.extlist = {"nes"};
    auto open3 = open(3);
    EXPECT_EQ(open3->onUnhandledEvent(56), -1);
    // The folder scan made the database again from the three files.
    EXPECT_EQ(open3->getListNum(), 3);
    EXPECT_TRUE(fixture::exists(kRoms + "/FC_cache6.db")) << "only the current format is removed";
    // The rows must load through the list that was already open, without opening it again after
    // the rebuild.
    ASSERT_NE(waitForRow(*open3, 2), nullptr);
    EXPECT_EQ(open3->itemAt(2)->getLabel(), "Game 002");
}

} // namespace
