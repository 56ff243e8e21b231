#include "deskui/library/model/letter_groups.h"
#include "deskui/library/model/rom_cache_db.h"
#include "deskui/library/model/rom_database.h"
#include "deskui/library/model/rom_page_query.h"
#include "deskui/library/model/view_summary.h"
#include "library_fixture.h"

#include <algorithm>
#include <functional>
#include <set>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

const std::string kRoms = "/mnt/SDCARD/Roms/VS";
const std::string kDb = kRoms + "/VS_cache7.db";
const std::string kTable = romTableIdentifier("VS");

using Paths = std::vector<std::string>;
using Groups = std::vector<std::pair<std::string, int>>;

Groups flat(const std::vector<GroupItem> &groups)
{
    Groups out;
    for (const GroupItem &group : groups)
        out.emplace_back(group.letter, group.count);
    return out;
}

// Keys that test the order and the groups: case pairs, ties of key and of
// key and name, the LIKE signs, a backslash, several-byte characters, empty
// keys, signs between the capitals and the small letters, and bytes no UTF-8
// has that a card's file names can (a first character ending in 0xFF, one
// of 0xFF bytes only, whose group runs to the end).
const char *const kKeys[] = {"abc", "ABC", "Abd", "b", "B", "%x", "_y", "\\z", "a%", "", "\xc3\xa9t", "\xc3\x89u",
                             "\xe4\xb8\xad", "[w", "`v", "zz", "Zy", "9", "q1", "Q1", "q1", "m", "mm", "M",
                             "\xc3\xff", "\xff\xff"};

// A view of 900 folders and 2,100 games at the top level (several marks in
// each part) and 40 games in a sub-folder. The Chinese key orders the games
// otherwise than the plain one, so each key has its own marks.
void makeDatabase()
{
    fixture::removeTree(kRoms);
    fixture::makeDir(kRoms);
    sqlite3 *db = nullptr;
    ASSERT_EQ(openRomCacheDb(kDb, CacheOpen::ReadWrite, &db), SQLITE_OK);
    ASSERT_EQ(recreateRomTable(db, kTable), 0);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 ("INSERT INTO " + kTable +
                                  " (disp, path, imgpath, type, ppath, pinyin, cpinyin, opinyin) VALUES (?1, ?2, '', "
                                  "?3, ?4, ?5, ?6, ?5)")
                                     .c_str(),
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    int n = 0;
    auto add = [&](const std::string &disp, int type, const std::string &ppath, const std::string &key,
                   const std::string &chineseKey) {
        const std::string path = kRoms + "/row" + std::to_string(n++);
        sqlite3_bind_text(stmt, 1, disp.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, path.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 3, type);
        sqlite3_bind_text(stmt, 4, ppath.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 5, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 6, chineseKey.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_reset(stmt);
    };
    const size_t keys = sizeof kKeys / sizeof kKeys[0];
    for (int i = 0; i < 3000; ++i) {
        const std::string key = std::string(kKeys[(i * 7) % keys]) + (i % 5 ? std::to_string(i % 13) : "");
        const std::string chineseKey = std::string(kKeys[(i * 11 + 3) % keys]) + std::to_string(i % 3);
        // Names repeat too: the row id then decides.
        const std::string disp = (i % 4 ? "Game " : "Same ") + std::to_string(i % 4 ? i : i % 3);
        if (i % 10 < 3)
            add("Dir " + std::to_string(i % 7), 1, ".", "", "");
        else
            add(disp, 0, ".", key, chineseKey);
    }
    for (int i = 0; i < 40; ++i)
        add("Inner " + std::to_string(i % 9), 0, "Sub", kKeys[i % keys], kKeys[(i + 5) % keys]);
    sqlite3_finalize(stmt);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(ensureRomPageIndex(db, "VS", "pinyin"), SQLITE_OK);
    ASSERT_EQ(ensureRomPageIndex(db, "VS", "cpinyin"), SQLITE_OK);
    sqlite3_close(db);
}

// The rows of the view in list order, by one plain statement.
Paths listOrder(sqlite3 *db, const std::string &key, const std::string &ppath)
{
    Paths paths;
    sqlite3_stmt *stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db,
                                 ("SELECT path FROM " + kTable + " WHERE ppath = ? ORDER BY type DESC, " + key +
                                  " COLLATE NOCASE, disp, id")
                                     .c_str(),
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(stmt, 1, ppath.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        paths.push_back(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return paths;
}

Paths page(sqlite3 *db, const std::string &key, const std::string &ppath, int offset, int rows, int total)
{
    RomPage query;
    EXPECT_EQ(prepareRomPage(db, kTable, key.c_str(), ppath, "", offset, rows, total, &query), SQLITE_OK);
    Paths paths;
    while (query.stmt && sqlite3_step(query.stmt) == SQLITE_ROW)
        paths.push_back(reinterpret_cast<const char *>(sqlite3_column_text(query.stmt, 1)));
    finishRomPage(db, &query);
    EXPECT_TRUE(sqlite3_get_autocommit(db)) << "the page ended what it held";
    if (query.reversed)
        std::reverse(paths.begin(), paths.end());
    return paths;
}

// The 6-row pages of the view at its start, around every mark, at the
// first row of every letter group, every 41st, at the end and past it,
// against the plain order; the count and groups against the plain count
// and groups.
void expectSameAsPlain(sqlite3 *db, const std::string &key, const std::string &ppath, bool kept,
                       const std::string &what)
{
    SCOPED_TRACE(what + ", key " + key + ", view " + ppath);
    const Paths all = listOrder(db, key, ppath);
    const int total = static_cast<int>(all.size());
    std::vector<GroupItem> plainGroups;
    computeLetterGroups(db, kTable, key.c_str(), ppath, false, plainGroups);

    ViewSummary summary;
    ASSERT_EQ(readViewSummary(db, "VS", key.c_str(), ppath, &summary), kept ? SQLITE_OK : SQLITE_NOTFOUND);
    PageMark mark;
    ASSERT_EQ(findPageMark(db, kTable, key.c_str(), ppath, total / 2, &mark), kept && total > 0)
        << "the page path under test";
    if (kept) {
        EXPECT_EQ(summary.rows, total);
        EXPECT_EQ(flat(summary.groups), flat(plainGroups));
    }
    std::set<int> offsets;
    for (int offset = 0; offset <= total + 2; ++offset)
        if (offset < 10 || offset > total - 10 || offset % 41 == 0 || offset % kPageMarkSpacing < 8 ||
            offset % kPageMarkSpacing > kPageMarkSpacing - 8)
            offsets.insert(offset);
    int groupStart = 0;
    for (const GroupItem &group : plainGroups) {
        for (int d = -6; d <= 1; ++d)
            offsets.insert(std::max(0, groupStart + d));
        groupStart += group.count;
    }
    for (int offset : offsets) {
        const Paths expected(all.begin() + std::min(offset, total), all.begin() + std::min(offset + 6, total));
        ASSERT_EQ(page(db, key, ppath, offset, 6, total), expected) << "page at " << offset << " of " << total;
    }
}

class ViewSummaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        makeDatabase();
        ASSERT_EQ(openRomCacheDb(kDb, CacheOpen::ReadWrite, &db), SQLITE_OK);
    }
    void TearDown() override { sqlite3_close(db); }

    void keepAll()
    {
        for (const char *key : {"pinyin", "cpinyin"})
            for (const char *ppath : {".", "Sub"}) {
                ViewSummary summary;
                ASSERT_EQ(keepViewSummary(db, "VS", key, ppath, &summary), SQLITE_OK) << key << " " << ppath;
            }
    }
    void expectAll(bool kept, const std::string &what)
    {
        for (const char *key : {"pinyin", "cpinyin"})
            for (const char *ppath : {".", "Sub"})
                expectSameAsPlain(db, key, ppath, kept, what);
    }
    void exec(const std::string &sql) { ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

    sqlite3 *db = nullptr;
};

TEST_F(ViewSummaryTest, DatabaseWithoutItPagesAsBefore)
{
    expectAll(false, "no summary kept");
}

// The triggers keep the summary exact through every kind of removal: the
// marks after a removed row move up, a removed mark row still marks where
// its part goes on, and emptied groups and parts disappear.
TEST_F(ViewSummaryTest, KeptSummaryFollowsRemovals)
{
    keepAll();
    expectAll(true, "just kept");
    // The rows at these places of the plain view's current order.
    auto at = [&](std::initializer_list<int> places) {
        const Paths all = listOrder(db, "pinyin", ".");
        std::string list;
        for (int place : places)
            list += (list.empty() ? "'" : ", '") + all.at(place) + "'";
        return "path IN (" + list + ")";
    };
    const std::vector<std::pair<std::string, std::function<std::string()>>> removals = {
        {"the row of a mark", [&] { return at({512}); }},
        {"rows around a mark", [&] { return at({766, 767, 769}); }},
        {"the first and the last folder",
         [] {
             return "id IN (SELECT min(id) FROM " + kTable + " WHERE type = 1 UNION SELECT max(id) FROM " + kTable +
                    " WHERE type = 1)";
         }},
        {"the first game, where its part starts",
         [] {
             return "id = (SELECT id FROM " + kTable +
                    " WHERE ppath = '.' AND type = 0 ORDER BY pinyin COLLATE NOCASE, disp, id LIMIT 1)";
         }},
        {"a whole letter group", [] { return std::string("type = 0 AND pinyin LIKE 'm%'"); }},
        {"many games at once", [] { return std::string("type = 0 AND id % 7 = 3"); }},
        {"games of the sub-folder", [] { return std::string("ppath = 'Sub' AND id % 2 = 0"); }},
        {"every folder", [] { return std::string("type = 1"); }},
        {"games of the group that runs to the end",
         [] { return std::string("type = 0 AND hex(pinyin) LIKE 'FFFF%' AND id % 2 = 0"); }},
    };
    for (const auto &[what, where] : removals) {
        exec("DELETE FROM " + kTable + " WHERE " + where());
        expectAll(true, "after removing " + what);
    }
}

// A key that is no text (a blob, as a foreign or damaged file can hold)
// sorts after every text: the groups stop before it instead of finding it
// again and again.
TEST_F(ViewSummaryTest, KeyThatIsNoTextEndsTheGroups)
{
    std::vector<GroupItem> before;
    computeLetterGroups(db, kTable, "pinyin", ".", false, before);
    exec("INSERT INTO " + kTable + " (disp, path, imgpath, type, ppath, pinyin, cpinyin, opinyin) VALUES ('Blob', "
         "'/blob', '', 0, '.', x'41ff', '', '')");
    std::vector<GroupItem> after;
    computeLetterGroups(db, kTable, "pinyin", ".", false, after);
    EXPECT_EQ(flat(after), flat(before));
}

// Any other change empties it; the pages stay right on the index alone and
// the next keep makes it anew.
TEST_F(ViewSummaryTest, InsertOrUpdateDropsIt)
{
    const std::vector<std::pair<std::string, std::string>> changes = {
        {"an inserted game", "INSERT INTO " + kTable +
                                 " (disp, path, imgpath, type, ppath, pinyin, cpinyin, opinyin) VALUES ('New', "
                                 "'/new', '', 0, '.', 'n', 'n', 'n')"},
        {"a renamed game", "UPDATE " + kTable + " SET pinyin = 'aaa' WHERE id = 500"},
    };
    for (const auto &[what, sql] : changes) {
        keepAll();
        exec(sql);
        expectAll(false, "after " + what);
        keepAll();
        expectAll(true, "kept again after " + what);
    }
}

// A table dropped and made anew (a rebuild, also by an older build) has no
// triggers: what is left beside it is not taken for its summary.
TEST_F(ViewSummaryTest, RebuiltTableIsNotTakenForTheOld)
{
    keepAll();
    ASSERT_EQ(recreateRomTable(db, kTable), 0);
    exec("INSERT INTO " + kTable +
         " (disp, path, imgpath, type, ppath, pinyin, cpinyin, opinyin) VALUES ('Only', '/only', '', 0, '.', 'o', "
         "'o', 'o')");
    ASSERT_EQ(ensureRomPageIndex(db, "VS", "pinyin"), SQLITE_OK);
    ASSERT_FALSE(fixture::query(kDb, "SELECT * FROM \"VS_roms_groups\"").empty()) << "the old rows are there";
    expectSameAsPlain(db, "pinyin", ".", false, "rebuilt");
    ViewSummary summary;
    ASSERT_EQ(keepViewSummary(db, "VS", "pinyin", ".", &summary), SQLITE_OK);
    expectSameAsPlain(db, "pinyin", ".", true, "kept after the rebuild");
    EXPECT_EQ(fixture::query(kDb, "SELECT count(*) FROM \"VS_roms_groups\" WHERE sortkey = 'cpinyin'")[0][0], "0")
        << "nothing of the old table's views is left";
}

TEST_F(ViewSummaryTest, ReadOnlyCardStillGivesTheSummary)
{
    sqlite3 *readOnly = nullptr;
    ASSERT_EQ(openRomCacheDb(kDb, CacheOpen::ReadOnly, &readOnly), SQLITE_OK);
    ViewSummary summary;
    EXPECT_EQ(keepViewSummary(readOnly, "VS", "pinyin", ".", &summary), SQLITE_READONLY);
    sqlite3_close(readOnly);
    std::vector<GroupItem> plainGroups;
    computeLetterGroups(db, kTable, "pinyin", ".", false, plainGroups);
    EXPECT_EQ(summary.rows, 3000);
    EXPECT_EQ(flat(summary.groups), flat(plainGroups));
    expectAll(false, "nothing was kept");
}

// The list's open step keeps the summary on its first open and reads it on
// the next ones, with the same count and groups as counting the table.
TEST_F(ViewSummaryTest, OpenStepKeepsThenReadsIt)
{
    EmuItem emu = fixture::emulator(kRoms);
    for (const std::string view : {"", "Sub"}) {
        const std::string ppath = view.empty() ? "." : view;
        std::vector<GroupItem> plainGroups;
        computeLetterGroups(db, kTable, "pinyin", ppath, false, plainGroups);
        const int plainCount = static_cast<int>(listOrder(db, "pinyin", ppath).size());
        for (const char *open : {"first", "second"}) {
            std::vector<GroupItem> groups;
            EXPECT_EQ(CreateRomDatabase(&emu, nullptr, nullptr, view, "", "en.lang", &groups), plainCount)
                << open << " open of " << ppath;
            EXPECT_EQ(flat(groups), flat(plainGroups)) << open << " open of " << ppath;
            ViewSummary summary;
            EXPECT_EQ(readViewSummary(db, "VS", "pinyin", ppath, &summary), SQLITE_OK);
        }
    }
    // What the second open returned came from the kept rows.
    exec("UPDATE \"VS_roms_groups\" SET amount = 5 WHERE ppath = 'Sub' AND seq = 0");
    EXPECT_EQ(CreateRomDatabase(&emu, nullptr, nullptr, "Sub", "", "en.lang", nullptr), 40)
        << "without groups the view is counted";
    std::vector<GroupItem> groups;
    EXPECT_EQ(CreateRomDatabase(&emu, nullptr, nullptr, "Sub", "", "en.lang", &groups), 5);
}

// Folder names go into the names of the side tables and triggers: quotes
// in them must neither break those statements nor reach beyond them.
TEST(ViewSummaryNames, FolderNamesWithQuotes)
{
    for (const std::string name : {"My \"Best\" Games", "x\"; DROP TABLE t; --", "it's"}) {
        const std::string folder = "/mnt/SDCARD/Roms/" + name;
        fixture::removeTree(folder);
        for (const char *game : {"a.nes", "b.nes", "c.nes"})
            fixture::touch(folder + "/" + game);
        EmuItem emu = fixture::emulator(folder);
        std::vector<GroupItem> groups;
        ASSERT_EQ(CreateRomDatabase(&emu, nullptr, nullptr, "", "", "en.lang", &groups), 3) << name;
        sqlite3 *db = nullptr;
        ASSERT_EQ(openRomCacheDb(folder + "/" + name + "_cache7.db", CacheOpen::ReadWrite, &db), SQLITE_OK);
        ViewSummary summary;
        EXPECT_EQ(readViewSummary(db, name, "pinyin", ".", &summary), SQLITE_OK) << name;
        EXPECT_EQ(sqlite3_exec(db, ("DELETE FROM " + romTableIdentifier(name) + " WHERE disp = 'b'").c_str(), nullptr,
                               nullptr, nullptr),
                  SQLITE_OK)
            << name << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
        EXPECT_EQ(CreateRomDatabase(&emu, nullptr, nullptr, "", "", "en.lang", &groups), 2) << name;
        EXPECT_EQ(flat(groups), (Groups{{"A", 1}, {"C", 1}})) << name;
    }
}

// A list's first open counts by its walk; what is no database or has no
// table of ours is still built anew, and the summary comes with the build.
TEST(ViewSummaryOpen, ForeignFileInPlaceOfTheDatabase)
{
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"a file that is no database", [] { fixture::touch(kDb, std::string(4096, 'x')); }},
        {"a database without our table",
         [] {
             sqlite3 *db = nullptr;
             sqlite3_open(kDb.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE other(x)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const auto &[what, make] : cases) {
        fixture::removeTree(kRoms);
        for (const char *game : {"a.nes", "b.nes"})
            fixture::touch(kRoms + "/" + game);
        make();
        EmuItem emu = fixture::emulator(kRoms);
        for (const char *open : {"first", "second"}) {
            std::vector<GroupItem> groups;
            EXPECT_EQ(CreateRomDatabase(&emu, nullptr, nullptr, "", "", "en.lang", &groups), 2) << what << ", " << open;
            EXPECT_EQ(flat(groups), (Groups{{"A", 1}, {"B", 1}})) << what << ", " << open;
        }
        EXPECT_EQ(fixture::query(kDb, "SELECT amount FROM \"VS_roms_groups\" WHERE seq = 0")[0][0], "2") << what;
    }
}

} // namespace
