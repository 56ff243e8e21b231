// How long building a game-list cache takes against merely walking the same
// ROM folder (readdir plus stat of every entry). Builds the trees under the
// folder given (default /tmp/rom_cache_bench), times each build several
// times and prints the best figures and their ratio.
//
//   rom_cache_bench [FOLDER]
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
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kRuns = 5;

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

struct Figures {
    double walkMs = 1e30;
    double buildMs = 1e30;
    double openStepMs = 1e30;
    double syncMs = 1e30;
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
    Figures best;
    walk(roms); // both timings start with the folders in the page cache
    for (int run = 0; run < kRuns; ++run) {
        int64_t start = libraryNowUs();
        walk(roms);
        best.walkMs = std::min(best.walkMs, sinceMs(start));

        // The build alone, as the database check runs it.
        unlink(db.c_str());
        start = libraryNowUs();
        CreateRomDatabase(&emu, nullptr, on_item_added_to_db, ".", "", "en.lang", nullptr);
        best.games = emu.romsnum;
        best.buildMs = std::min(best.buildMs, sinceMs(start));

        // The list's open step: the quick count for the progress total
        // first, then the build.
        unlink(db.c_str());
        sTotalCount = 0;
        start = libraryNowUs();
        CreateRomDatabase(&emu, before_db_created, on_item_added_to_db, ".", "", "en.lang", nullptr);
        best.openStepMs = std::min(best.openStepMs, sinceMs(start));

        start = libraryNowUs();
        sync();
        best.syncMs = std::min(best.syncMs, sinceMs(start));
    }
    return best;
}

void report(const char *shape, const char *logging, const Figures &f)
{
    fprintf(stderr,
            "%-31s %-23s games %6d  walk %8.1f ms  build %8.1f ms (x%.2f)  open step with count %8.1f ms (x%.2f)"
            "  [one idle sync %.1f ms]\n",
            shape, logging, f.games, f.walkMs, f.buildMs, f.buildMs / f.walkMs, f.openStepMs, f.openStepMs / f.walkMs,
            f.syncMs);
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

    struct Shape {
        const char *name;
        const char *folder;
        int files;
        int folders;
    } shapes[] = {{"20000 files in 50 sub-folders", "Sub50", 20000, 50},
                  {"100000 files in the ROM folder", "Flat", 100000, 0}};
    for (const Shape &shape : shapes) {
        const std::string roms = base + "/" + shape.folder;
        const std::string imgs = base + "/" + shape.folder + "-imgs";
        makeTree(roms, imgs, shape.files, shape.folders);
        // As on the console, the log goes to the system log ...
        initLogger(1);
        report(shape.name, "log to the system log", measure(roms, imgs));
        // ... and in the developer mode (-d) to standard output, where each
        // game also gets its line.
        initLogger(0);
        report(shape.name, "log to standard output", measure(roms, imgs));
    }
    return 0;
}
