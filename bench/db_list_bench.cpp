// Paging through a 100,000-game list: opening it (the row count and the
// first page) and fetching pages at its start, middle and end with the
// list's page query on its index, against the list's query without the index
// and the plain LIMIT/OFFSET statement on the bare table. Builds its database under the folder given (default
// /tmp/db_list_bench) and prints the best of several runs.
//
//   db_list_bench [FOLDER]
#include "deskui/library/db_cached_text_menu.h"
#include "deskui/library/model/library_clock.h"
#include "deskui/library/model/rom_cache_db.h"
#include "deskui/library/model/rom_database.h"
#include "deskui/library/model/rom_page_query.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kGames = 100000;
constexpr int kRuns = 7;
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
    sqlite3_finalize(stmt);
    return rows;
}

int count(sqlite3 *db)
{
    return countRows(db, "SELECT count(*) FROM \"FC_roms\" WHERE ppath = ?", ".", nullptr, nullptr);
}

template <typename F> double bestMs(F f)
{
    int64_t best = INT64_MAX;
    for (int run = 0; run < kRuns; ++run) {
        int64_t start = libraryNowUs();
        f();
        best = std::min(best, libraryNowUs() - start);
    }
    return best / 1000.0;
}

struct Figures {
    double open, start, middle, end;
};

Figures measure(const std::string &path, int total)
{
    Figures f{};
    f.open = bestMs([&] {
        // A new connection each time, as a list opening its database.
        sqlite3 *db = nullptr;
        openRomCacheDb(path, CacheOpen::ReadWrite, &db);
        count(db);
        page(db, 0, total);
        sqlite3_close(db);
    });
    sqlite3 *db = nullptr;
    openRomCacheDb(path, CacheOpen::ReadWrite, &db);
    f.start = bestMs([&] { page(db, 0, total); });
    f.middle = bestMs([&] { page(db, kGames / 2, total); });
    f.end = bestMs([&] { page(db, kGames - kPage, total); });
    sqlite3_close(db);
    return f;
}

// The whole open step of a list window, as the menu runs it: the view's
// count and letter groups, the list's connection and its first page loaded
// by the list's worker.
double listOpenMs(EmuItem *emu)
{
    int64_t best = INT64_MAX;
    for (int run = 0; run < kRuns; ++run) {
        DBCachedTextMenu list("FC", emu, 23, "", nullptr, nullptr);
        PrepareRomBrowserData data;
        data.list = &list;
        data.emu = emu;
        data.winType = 23;
        int64_t start = libraryNowUs();
        prepare_rom_browser_menu_thread(&data);
        while (!list.itemAt(0))
            usleep(50);
        best = std::min(best, libraryNowUs() - start);
    }
    return best / 1000.0;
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

    printf("games: %d, page: %d rows, best of %d runs\n", kGames, kPage, kRuns);
    printf("table built in %.1f ms, page index in %.1f ms\n", buildMs, indexMs);
    Figures helped = measure(path, kGames);
    EmuItem emu;
    emu.label = "FC";
    emu.rompath = folder;
    double openStep = listOpenMs(&emu);

    openRomCacheDb(path, CacheOpen::ReadWrite, &db);
    sqlite3_exec(db, "DROP INDEX \"FC_roms_page_pinyin\"", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    Figures listBare = measure(path, kGames);
    sPlainQuery = true;
    Figures bare = measure(path, 0);

    printf("%-28s %16s %16s %16s\n", "", "list, indexed", "list, no index", "plain, no index");
    auto row = [](const char *what, double a, double b, double c) {
        printf("%-28s %13.2f ms %13.2f ms %13.2f ms\n", what, a, b, c);
    };
    row("open (count + first page)", helped.open, listBare.open, bare.open);
    row("page at the start", helped.start, listBare.start, bare.start);
    row("page in the middle", helped.middle, listBare.middle, bare.middle);
    row("page at the end", helped.end, listBare.end, bare.end);
    printf("%-28s %13.2f ms\n", "list window open step", openStep);
    printf("  (count, letter groups, the list's connection and its first page)\n");
    searchFigures(path, "ab");
    printf("targets: every page under 5 ms, opening under 20 ms\n");
    unlink(path.c_str());
    return 0;
}
