// How long building a game-list cache takes against merely walking the same
// ROM folder (readdir plus stat of every entry). Builds the trees under the
// folder given (default /tmp/rom_cache_bench; kept for the next run), times
// each build several times and prints the best and median figures and their
// ratio to the walk's.
//
//   rom_cache_bench [FOLDER]
//
// ORVANI_BENCH_RUNS sets the runs (a run under callgrind wants 1),
// ORVANI_BENCH_SHAPE=Sub50 or Flat measures one tree only, and
// ORVANI_BENCH_LOG=syslog only the logging of the console.
#include "bench/system_log_stand_in.h"
#include "deskui/library/model/emu_item.h"
#include "deskui/library/model/library_clock.h"
#include "deskui/library/model/rom_cache_db.h"
#include "deskui/library/model/rom_database.h"
#include "deskui/library/model/scan_progress.h"

#include "common/logger.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

int sRuns = 7;

void makeFile(const std::string &path)
{
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0)
        close(fd);
}

// files spread evenly over folders sub-folders, or all at the top without
// any; every game has a picture.
void makeTree(const std::string &roms, const std::string &imgs, int files, int folders)
{
    const std::string made = imgs + "/.made";
    struct stat st;
    if (stat(made.c_str(), &st) == 0)
        return;
    mkdir(roms.c_str(), 0755);
    mkdir(imgs.c_str(), 0755);
    for (int f = 0; f < std::max(folders, 1); ++f) {
        std::string folder = roms;
        if (folders > 0) {
            folder += "/Folder " + std::to_string(f);
            mkdir(folder.c_str(), 0755);
        }
        int count = files / std::max(folders, 1);
        for (int i = 0; i < count; ++i) {
            std::string name = "Game " + std::to_string(f) + "-" + std::to_string(i);
            makeFile(folder + "/" + name + ".nes");
            makeFile(imgs + "/" + name + ".png");
        }
    }
    makeFile(made);
}

// The bare walk: every entry listed and described, sub-folders entered.
long walk(const std::string &folder)
{
    long entries = 0;
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    while (struct dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::string path = folder + "/" + entry->d_name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0)
            continue;
        ++entries;
        if (S_ISDIR(st.st_mode))
            entries += walk(path);
    }
    closedir(dir);
    return entries;
}

// The times of every run of one figure.
struct Times {
    std::vector<double> ms;
    double best() const { return *std::min_element(ms.begin(), ms.end()); }
    double median() const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

struct Figures {
    Times walk;
    Times build;
    Times openStep;
    Times listOpen;
    Times sync;
    int games = 0;
};

double sinceMs(int64_t startUs)
{
    return (libraryNowUs() - startUs) / 1000.0;
}

Figures measure(const std::string &roms, const std::string &imgs)
{
    EmuItem emu;
    emu.label = "Bench";
    emu.rompath = roms;
    emu.imgpath = imgs;
    const std::string db = romCacheDbPath(emu);
    Figures f;
    walk(roms); // both timings start with the folders in the page cache
    for (int run = 0; run < sRuns; ++run) {
        int64_t start = libraryNowUs();
        walk(roms);
        f.walk.ms.push_back(sinceMs(start));

        // The build alone, as the database check runs it.
        unlink(db.c_str());
        start = libraryNowUs();
        CreateRomDatabase(&emu, nullptr, on_item_added_to_db, ".", "", "en.lang", nullptr);
        f.build.ms.push_back(sinceMs(start));
        f.games = emu.romsnum;

        // The list's open step: the quick count for the progress total
        // first, then the build.
        unlink(db.c_str());
        sTotalCount = 0;
        start = libraryNowUs();
        CreateRomDatabase(&emu, before_db_created, on_item_added_to_db, ".", "", "en.lang", nullptr);
        f.openStep.ms.push_back(sinceMs(start));

        // A game list opening on the missing cache: the quick count, the
        // build and the list's page index and letter groups.
        unlink(db.c_str());
        sTotalCount = 0;
        std::vector<GroupItem> groups;
        start = libraryNowUs();
        CreateRomDatabase(&emu, before_db_created, on_item_added_to_db, ".", "", "en.lang", &groups);
        f.listOpen.ms.push_back(sinceMs(start));

        start = libraryNowUs();
        sync();
        f.sync.ms.push_back(sinceMs(start));
    }
    return f;
}

// Each figure as best / median of the runs, and its ratio to the walk's
// of the same statistic.
void report(const char *shape, const char *logging, const Figures &f)
{
    fprintf(stderr, "%s, %s: %d games\n", shape, logging, f.games);
    auto line = [&f](const char *what, const Times &t) {
        fprintf(stderr, "  %-44s %8.1f / %8.1f ms   x%.2f / x%.2f\n", what, t.best(), t.median(),
                t.best() / f.walk.best(), t.median() / f.walk.median());
    };
    line("bare walk (readdir + stat)", f.walk);
    line("build (as the database check runs it)", f.build);
    line("open step with the quick count, no list", f.openStep);
    line("list open step: count, build, index, groups", f.listOpen);
    fprintf(stderr, "  [one idle sync %.1f ms]\n", f.sync.best());
}

} // namespace

int main(int argc, char **argv)
{
    // The log goes where it goes on the console, the system log, so the
    // per-game lines cost what they cost there.
    if (!getenv("ORVANI_SANDBOX")) {
        fprintf(stderr, "%s: run me through tools/sandbox/run\n", argv[0]);
        return 2;
    }
    startSystemLogStandIn();
    // The figures go to standard error; standard output takes the log of
    // the developer mode and is discarded.
    if (!freopen("/dev/null", "w", stdout))
        return 1;
    const std::string base = argc > 1 ? argv[1] : "/tmp/rom_cache_bench";
    mkdir(base.c_str(), 0755);
    if (const char *runs = getenv("ORVANI_BENCH_RUNS"))
        sRuns = std::max(1, atoi(runs));
    const char *onlyShape = getenv("ORVANI_BENCH_SHAPE");
    const char *onlyLog = getenv("ORVANI_BENCH_LOG");
    fprintf(stderr, "best / median of %d runs, ratio to the walk's best / median\n", sRuns);

    struct Shape {
        const char *name;
        const char *folder;
        int files;
        int folders;
    } shapes[] = {{"20000 files in 50 sub-folders", "Sub50", 20000, 50},
                  {"100000 files in the ROM folder", "Flat", 100000, 0}};
    for (const Shape &shape : shapes) {
        if (onlyShape && strcmp(onlyShape, shape.folder) != 0)
            continue;
        const std::string roms = base + "/" + shape.folder;
        const std::string imgs = base + "/" + shape.folder + "-imgs";
        makeTree(roms, imgs, shape.files, shape.folders);
        // As on the console, the log goes to the system log ...
        initLogger(1);
        report(shape.name, "log to the system log", measure(roms, imgs));
        if (onlyLog && strcmp(onlyLog, "syslog") == 0)
            continue;
        // ... and in the developer mode (-d) to standard output, where each
        // game also gets its line.
        initLogger(0);
        report(shape.name, "log to standard output", measure(roms, imgs));
    }
    return 0;
}
