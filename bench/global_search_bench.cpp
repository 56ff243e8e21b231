// The search across all emulators: 20 emulators of 5,000 games each, a
// two-letter initials query typed on the keyboard. Prints the time from the
// key to the full count (every database opened and counted) and to the
// first page of rows (the page jobs of the rows on screen done), best and
// median of several runs, for a few queries. Then the first key after
// start, as a person types it: the search opened as the window opens it
// (its initials read ahead), the first letter 150 ms later; beside it the
// same key with the initials read at the key, and the later keys' median
// as the floor.
//
//   tools/sandbox/run -- build/bench/global_search_bench [FOLDER]
#include "bench/system_log_stand_in.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/library_clock.h"
#include "deskui/library/model/pinyin_initials.h"
#include "deskui/library/model/rom_cache_db.h"
#include "deskui/library/model/rom_page_query.h"
#include "deskui/library/model/search_hits_cache.h"
#include "deskui/library/multi_db_cached_text_menu.h"

#include "common/logger.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kEmulators = 20;
constexpr int kGames = 5000;
// ORVANI_BENCH_RUNS lowers the runs, for a run under callgrind.
int kRuns = 15;

const char *const kWords[] = {"Super", "Mario", "Street", "Fighter", "Metal", "Slug", "Sonic", "Zelda", "Kart",
                              "Racing", "Soccer", "Tennis", "Dragon", "Quest", "Final", "Fantasy", "Mega", "Man",
                              "Castle", "Pro", "World", "Star", "Wars", "Bomber", "Ninja", "Turtles", "Golf"};
const char *const kChinese[] = {"超级", "马里奥", "街头", "霸王", "合金", "弹头", "魂斗罗", "坦克", "大战",
                                "三国", "志", "足球", "赛车", "忍者", "神龟", "勇者", "斗恶龙", "冒险"};

std::string gameName(std::mt19937 &rng, bool chinese)
{
    std::string name;
    const int words = 2 + static_cast<int>(rng() % 3);
    for (int w = 0; w < words; ++w) {
        if (chinese) {
            name += kChinese[rng() % (sizeof kChinese / sizeof kChinese[0])];
        } else {
            if (w)
                name += ' ';
            name += kWords[rng() % (sizeof kWords / sizeof kWords[0])];
        }
    }
    return name + " " + std::to_string(rng() % 100);
}

// One emulator's folder with its cache database, as the builders leave it.
void buildEmulator(const std::string &rompath, int seed)
{
    mkdir(rompath.c_str(), 0755);
    const std::string name = romCacheName(rompath);
    const std::string path = rompath + "/" + name + "_cache7.db";
    unlink(path.c_str());
    sqlite3 *db = nullptr;
    if (openRomCacheDb(path, CacheOpen::ReadWrite, &db) != SQLITE_OK) {
        fprintf(stderr, "cannot create %s\n", path.c_str());
        exit(1);
    }
    const std::string table = romTableIdentifier(name);
    recreateRomTable(db, table);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db,
                       ("INSERT INTO " + table +
                        " (disp, path, imgpath, type, ppath, pinyin, cpinyin, opinyin) VALUES (?1, ?2, ?3, 0, '.', ?4, "
                        "?4, ?5)")
                           .c_str(),
                       -1, &stmt, nullptr);
    std::mt19937 rng(seed);
    for (int g = 0; g < kGames; ++g) {
        const std::string disp = gameName(rng, g % 3 == 0);
        const std::string file = "g" + std::to_string(g) + ".bin";
        const std::string initials = GetPinyinInitials2(disp.c_str());
        const std::string fileInitials = GetPinyinInitials2(file.c_str());
        sqlite3_bind_text(stmt, 1, disp.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, (rompath + "/" + file).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, "", -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 4, initials.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 5, fileInitials.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // The indexes the builder leaves with every cache.
    ensureRomPageIndex(db, name, "pinyin");
    sqlite3_close(db);
}

double sinceMs(int64_t startUs)
{
    return (libraryNowUs() - startUs) / 1000.0;
}

struct Run {
    double countMs;
    double firstPageMs;
    int hits;
    int segments;
};

// One keystroke: the refresh of the keyboard's action, then the jobs of the
// rows on screen (run here in turn, as the worker thread would).
Run keystroke(MultiDBCachedTextMenu &list, const std::string &query)
{
    std::vector<DBCacheWorker *> jobs;
    list.mJobSink = &jobs;
    // A fresh query each time: the rows must come from the databases.
    list.researchFor("");
    const int64_t start = libraryNowUs();
    list.researchFor(query);
    Run run{sinceMs(start), 0, list.getListNum(), static_cast<int>(list.segments().size())};
    for (DBCacheWorker *job : jobs) {
        job->work();
        delete job;
    }
    run.firstPageMs = sinceMs(start);
    list.mJobSink = nullptr;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    if (!getenv("ORVANI_SANDBOX")) {
        fprintf(stderr, "%s: run me through tools/sandbox/run\n", argv[0]);
        return 2;
    }
    if (const char *runs = getenv("ORVANI_BENCH_RUNS"))
        kRuns = std::max(1, atoi(runs));
    startSystemLogStandIn();
    initLogger(1);
    loadPinyinMap();
    const std::string base = argc > 1 ? argv[1] : "/tmp/global_search_bench";
    mkdir(base.c_str(), 0755);

    const int64_t buildStart = libraryNowUs();
    for (int e = 0; e < kEmulators; ++e) {
        auto emu = std::make_unique<EmuItem>();
        emu->label = "Emu " + std::to_string(e);
        emu->launch = base + "/Emus/E" + std::to_string(e) + "/launch.sh";
        emu->rompath = base + "/E" + std::to_string(e);
        buildEmulator(emu->rompath, e + 1);
        gEmuList.push_back(std::move(emu));
    }
    printf("%d emulators x %d games built in %.0f ms; %d runs per query, each with empty row caches\n", kEmulators,
           kGames, sinceMs(buildStart), kRuns);
    Run atTheKey{};
    {
        // Without reading ahead the first key reads and keeps the initials
        // of every database; later keys search the kept initials.
        MultiDBCachedTextMenu list("");
        atTheKey = keystroke(list, "ma");
    }
    Run first{};
    bool aheadDone = false;
    {
        forgetKeptSearchInitials();
        // As the window opens; a first letter picked on the on-screen
        // keyboard comes later than this.
        MultiDBCachedTextMenu list("");
        list.readInitialsAhead();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        aheadDone = list.initialsAhead().done();
        first = keystroke(list, "ma");
    }
    printf("%-8s %8s %9s %22s %22s\n", "query", "hits", "segments", "full count best/median", "first page best/median");

    double laterMa = 0;
    for (const char *query : {"ma", "cj", "ST", "zq", "xy"}) {
        std::vector<double> counts, pages;
        Run last{};
        for (int r = 0; r < kRuns; ++r) {
            // Each run on a new list, so no row of an earlier run is cached.
            MultiDBCachedTextMenu list("");
            last = keystroke(list, query);
            counts.push_back(last.countMs);
            pages.push_back(last.firstPageMs);
        }
        std::sort(counts.begin(), counts.end());
        std::sort(pages.begin(), pages.end());
        printf("%-8s %8d %9d %11.2f / %6.2f ms %11.2f / %6.2f ms\n", query, last.hits, last.segments, counts[0],
               counts[kRuns / 2], pages[0], pages[kRuns / 2]);
        if (std::string(query) == "ma")
            laterMa = pages[kRuns / 2];
    }
    printf("first key after start, 150 ms after the search opened: count %.2f ms, first page %.2f ms "
           "(a later key: first page %.2f ms; initials read at the key instead: count %.2f ms, first page %.2f ms; "
           "reading ahead %s at the key)\n",
           first.countMs, first.firstPageMs, laterMa, atTheKey.countMs, atTheKey.firstPageMs,
           aheadDone ? "done" : "not done");
    clearEmusApps();
    return 0;
}
