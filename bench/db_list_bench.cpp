// Paging through a 100,000-game list: the list window's whole open step
// (count, letter groups, connection, first page) and pages at its start,
// middle and end and after a letter-group jump, with the list's page query
// from the marks kept beside the table, on the page index alone, and by the
// plain LIMIT/OFFSET statement on the bare table. Builds its database under
// the folder given (default /tmp/db_list_bench) and prints the best and the
// median of several runs; the machine may be shared, so run it more than once.
//
//   db_list_bench [FOLDER]
#include "deskui/library/db_cached_text_menu.h"
#include "deskui/library/model/library_clock.h"
#include "deskui/library/model/rom_cache_db.h"
#include "deskui/library/model/rom_database.h"
#include "deskui/library/model/rom_page_query.h"
#include "deskui/library/model/view_summary.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kGames = 100000;
// ORVANI_BENCH_RUNS lowers the runs, for a run under callgrind.
int kRuns = 15;
int kSlowRuns = 3;
constexpr int kPage = 6;

void build(sqlite3 *db)
{
    recreateRomTable(db, romTableIdentifier("FC"));
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"FC_roms\" (disp, path, imgpath, type, ppath, pinyin, cpinyin, opinyin) "
                       "VALUES (?, ?, ?, 0, '.', ?, ?, ?)",
                       -1, &stmt, nullptr);
    unsigned seed = 12345;
    for (int i = 0; i < kGames; ++i) {
        // Names in no particular order, so the sort has real work.
        std::string name;
        int length = 6 + static_cast<int>((seed = seed * 1103515245 + 12345) >> 16) % 20;
        for (int c = 0; c < length; ++c)
            name += static_cast<char>('a' + ((seed = seed * 1103515245 + 12345) >> 16) % 26);
        name[0] = static_cast<char>(name[0] - 32);
        const std::string path = "/mnt/SDCARD/Roms/FC/" + name + ".nes";
        const std::string img = "/mnt/SDCARD/Imgs/FC/" + name + ".png";
        const std::string key = name.substr(0, 8);
        sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, path.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, img.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 4, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 5, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 6, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

bool sPlainQuery = false;

// One page read as the list's job reads it, every column fetched; or, with
// sPlainQuery, by the plain LIMIT/OFFSET statement without any help.
int page(sqlite3 *db, int offset, int total)
{
    RomPage query;
    if (sPlainQuery) {
        sqlite3_prepare_v2(db,
                           "SELECT disp, path, imgpath, type, ppath, pinyin, opinyin FROM \"FC_roms\" WHERE ppath = "
                           "'.' ORDER BY type DESC, pinyin COLLATE NOCASE, disp LIMIT ?1 OFFSET ?2",
                           -1, &query.stmt, nullptr);
        sqlite3_bind_int(query.stmt, 1, kPage);
        sqlite3_bind_int(query.stmt, 2, offset);
    } else {
        prepareRomPage(db, "\"FC_roms\"", "pinyin", ".", "", offset, kPage, total, &query);
    }
    sqlite3_stmt *stmt = query.stmt;
    int rows = 0;
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < 7; ++c)
            sqlite3_column_text(stmt, c);
        ++rows;
    }
    finishRomPage(db, &query);
    return rows;
}

// The view's count, from its kept summary when there is one.
int count(sqlite3 *db)
{
    ViewSummary summary;
    if (!sPlainQuery && readViewSummary(db, "FC", "pinyin", ".", &summary) == SQLITE_OK)
        return summary.rows;
    return countRows(db, "SELECT count(*) FROM \"FC_roms\" WHERE ppath = ?", ".", nullptr, nullptr);
}

struct Timing {
    double best = 0, median = 0;
};

template <typename F> Timing timed(int runs, F f)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        int64_t start = libraryNowUs();
        f();
        times.push_back((libraryNowUs() - start) / 1000.0);
    }
    std::sort(times.begin(), times.end());
    return Timing{times[0], times[times.size() / 2]};
}

struct Figures {
    Timing open, start, middle, end, jump;
};

// jumpRow: the first row of a letter group in the middle of the list, where
// an R2 press puts the page.
Figures measure(const std::string &path, int total, int jumpRow, int runs)
{
    Figures f{};
    f.open = timed(runs, [&] {
        // A new connection each time, as a list opening its database.
        sqlite3 *db = nullptr;
        openRomCacheDb(path, CacheOpen::ReadWrite, &db);
        count(db);
        page(db, 0, total);
        sqlite3_close(db);
    });
    sqlite3 *db = nullptr;
    openRomCacheDb(path, CacheOpen::ReadWrite, &db);
    f.start = timed(runs, [&] { page(db, 0, total); });
    f.middle = timed(runs, [&] { page(db, kGames / 2, total); });
    f.end = timed(runs, [&] { page(db, kGames - kPage, total); });
    f.jump = timed(runs, [&] { page(db, jumpRow, total); });
    sqlite3_close(db);
    return f;
}

// The whole open step of a list window, as the menu runs it: the view's
// count and letter groups, the list's connection and its first page loaded
// by the list's worker. groups receives the list's letter groups.
Timing listOpen(EmuItem *emu, int runs, std::vector<GroupItem> *groups)
{
    return timed(runs, [&] {
        DBCachedTextMenu list("FC", emu, 23, "", nullptr, nullptr);
        PrepareRomBrowserData data;
        data.list = &list;
        data.emu = emu;
        data.winType = 23;
        prepare_rom_browser_menu_thread(&data);
        while (!list.itemAt(0))
            usleep(20);
        if (groups)
            *groups = *list.letterGroups();
    });
}

// The first row of the group that starts nearest the middle of the list.
int middleGroupRow(const std::vector<GroupItem> &groups)
{
    int row = 0, best = 0;
    for (const GroupItem &group : groups) {
        if (std::abs(row - kGames / 2) < std::abs(best - kGames / 2))
            best = row;
        row += group.count;
    }
    return best;
}

// The single-emulator search: the count of a two-letter query over the
// whole list and its first page, best and median, with the count on the
// kept initials (a key after the first) or by the plain statement.
void searchFigures(const std::string &path, const char *query)
{
    for (bool plain : {false, true}) {
        std::vector<double> times;
        for (int run = 0; run < 15; ++run) {
            sqlite3 *db = nullptr;
            openRomCacheDb(path, CacheOpen::ReadOnly, &db);
            const int64_t start = libraryNowUs();
            const int hits = plain ? countSearchHitsPlain(db, "\"FC_roms\"", "pinyin", query)
                                   : countSearchHits(db, "\"FC_roms\"", "pinyin", query);
            RomPage first;
            prepareRomPage(db, "\"FC_roms\"", "pinyin", ".", query, 0, kPage, hits, &first);
            while (first.stmt && sqlite3_step(first.stmt) == SQLITE_ROW)
                for (int c = 0; c < 7; ++c)
                    sqlite3_column_text(first.stmt, c);
            finishRomPage(db, &first);
            times.push_back((libraryNowUs() - start) / 1000.0);
            sqlite3_close(db);
        }
        std::sort(times.begin(), times.end());
        printf("search \"%s\" (count + first page), %-22s %8.2f / %6.2f ms best/median\n", query,
               plain ? "plain count:" : "kept initials:", times[0], times[times.size() / 2]);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (const char *runs = getenv("ORVANI_BENCH_RUNS")) {
        kRuns = std::max(1, atoi(runs));
        kSlowRuns = std::min(kSlowRuns, kRuns);
    }
    const std::string root = argc > 1 ? argv[1] : "/tmp/db_list_bench";
    const std::string folder = root + "/FC";
    mkdir(root.c_str(), 0755);
    mkdir(folder.c_str(), 0755);
    const std::string path = folder + "/FC_cache7.db";
    unlink(path.c_str());
    sqlite3 *db = nullptr;
    if (openRomCacheDb(path, CacheOpen::ReadWrite, &db) != SQLITE_OK) {
        fprintf(stderr, "cannot create %s\n", path.c_str());
        return 1;
    }
    int64_t start = libraryNowUs();
    build(db);
    double buildMs = (libraryNowUs() - start) / 1000.0;
    start = libraryNowUs();
    ensureRomPageIndex(db, "FC", "pinyin");
    double indexMs = (libraryNowUs() - start) / 1000.0;
    sqlite3_close(db);

    printf("games: %d, page: %d rows; best and median of %d runs (%d for the plain statement)\n", kGames, kPage,
           kRuns, kSlowRuns);
    printf("table built in %.1f ms, page index in %.1f ms\n", buildMs, indexMs);
    EmuItem emu;
    emu.label = "FC";
    emu.rompath = folder;
    // The first open walks the view once and keeps its count, groups and
    // marks beside the table; every later open reads them.
    std::vector<GroupItem> groups;
    Timing first = listOpen(&emu, 1, &groups);
    Timing openStep = listOpen(&emu, kRuns, nullptr);
    const int jumpRow = middleGroupRow(groups);
    Figures kept = measure(path, kGames, jumpRow, kRuns);

    // The same pages without the kept marks: the index alone.
    openRomCacheDb(path, CacheOpen::ReadWrite, &db);
    sqlite3_exec(db, "DROP TABLE \"FC_roms_marks\"; DROP TABLE \"FC_roms_groups\"", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    Figures indexOnly = measure(path, kGames, jumpRow, kRuns);
    sPlainQuery = true;
    openRomCacheDb(path, CacheOpen::ReadWrite, &db);
    sqlite3_exec(db, "DROP INDEX \"FC_roms_page_pinyin\"", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    Figures bare = measure(path, 0, jumpRow, kSlowRuns);

    printf("%-30s %19s %19s %19s\n", "(best / median)", "kept marks + index", "index only", "plain, no index");
    auto cell = [](Timing t) { printf(" %8.3f /%7.3f ms", t.best, t.median); };
    auto row = [&](const char *what, Timing a, Timing b, Timing c) {
        printf("%-30s", what);
        cell(a);
        cell(b);
        cell(c);
        printf("\n");
    };
    row("connection, count, 1st page", kept.open, indexOnly.open, bare.open);
    row("page at the start", kept.start, indexOnly.start, bare.start);
    row("page in the middle", kept.middle, indexOnly.middle, bare.middle);
    row("page at the end", kept.end, indexOnly.end, bare.end);
    printf("%-30s", "page after a letter jump");
    cell(kept.jump);
    cell(indexOnly.jump);
    cell(bare.jump);
    printf("  (row %d)\n", jumpRow);
    printf("%-30s", "list window open step");
    cell(openStep);
    printf("\n  (count, letter groups, the list's connection and its first page)\n");
    printf("%-30s %8.3f ms (walks the view once and keeps its summary)\n", "first open of the list", first.best);
    searchFigures(path, "ab");
    printf("targets: every page under 2 ms, the list window's open step under 10 ms\n");
    unlink(path.c_str());
    return 0;
}
