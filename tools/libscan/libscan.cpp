// Reads the catalogue as the menu does, builds the game-list cache of every
// emulator that has none (with the progress the scanning screen shows), and
// prints what the tabs would show. Run it inside the sandbox:
//
//   tools/sandbox/run -- build/tools/libscan [-v]
//
// -v lets the library's log through to standard output.
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/library_job.h"
#include "deskui/library/model/rom_cache_db.h"
#include "deskui/library/model/rom_database.h"
#include "deskui/library/model/scan_progress.h"

#include "common/logger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

void printEmulators(const char *tab, EmuList &list)
{
    for (auto &emu : list) {
        std::vector<GroupItem> groups;
        if (emu->romsnum > 0)
            CreateRomDatabase(emu.get(), nullptr, nullptr, ".", "", "en.lang", &groups);
        std::string letters;
        for (const GroupItem &group : groups)
            letters += " " + group.letter + ":" + std::to_string(group.count);
        fprintf(stderr, "%-6s %-20s %5d games%s  %s\n", tab, emu->label.c_str(), emu->romsnum,
                emu->show ? "" : " (hidden)", letters.c_str());
    }
}

void printApps(const char *tab, const AppList &list)
{
    for (auto &app : list)
        fprintf(stderr, "%-6s %-20s %s%s\n", tab, app->label.c_str(), app->launch.c_str(),
                app->show ? "" : " (hidden)");
}

} // namespace

int main(int argc, char **argv)
{
    if (!getenv("ORVANI_SANDBOX")) {
        fprintf(stderr, "%s: run me through tools/sandbox/run\n", argv[0]);
        return 2;
    }
    bool verbose = argc > 1 && strcmp(argv[1], "-v") == 0;
    if (!verbose && !freopen("/dev/null", "w", stdout))
        return 1;
    initLogger(0);

    loadEmusApps();
    LibraryJob job;
    if (job.start("rombrowser", check_emu_dbs_thread, nullptr) == 0) {
        while (sScanning) {
            if (sTotalCount > 0)
                fprintf(stderr, "\rScan Games %d/%d", sScanningCount.load(), sTotalCount.load());
            usleep(100 * 1000);
        }
        int expected = job.wait();
        fprintf(stderr, "\r%40s\r%d games counted for the databases that were missing\n", "", expected);
    }
    read_roms_num(gEmuList);
    read_roms_num(gBestEmuList);
    printEmulators("Games", gEmuList);
    printEmulators("Bests", gBestEmuList);
    printApps("Apps", gAppList);
    printApps("Ports", gPortList);
    return 0;
}
