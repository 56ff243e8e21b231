// The favourites and recently played files under kill -9: the menu rewrites
// them when a game is launched, added or removed, and the start script or
// the power key can end it at any of those moments.
#include "common/file_helpers.h"
#include "deskui/library/model/favourite_entries.h"
#include "deskui/library/model/recent_list.h"
#include "kill_during_saves.h"
#include "sandbox_support.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

constexpr long kGames = 30;

// The favourites after save n: games n-9..n, the newest first.
std::vector<FavouriteEntry> favouritesOf(long n)
{
    std::vector<FavouriteEntry> entries;
    for (long i = n; i >= 1 && i > n - 10; --i) {
        FavouriteEntry entry;
        entry.label = "Game " + std::to_string(i % kGames);
        entry.launch = "/mnt/SDCARD/Emus/FC/launch.sh";
        entry.isGame = true;
        entry.rompath = "/mnt/SDCARD/Roms/FC/" + entry.label + ".nes";
        entry.imgpath = "/mnt/SDCARD/Imgs/FC/" + entry.label + ".png";
        entries.push_back(entry);
    }
    return entries;
}

TEST(SavesCrashSafety, FavouritesRewriteLeavesTheOldOrTheNewFileWhole)
{
    sandbox::removeFile(FAVOURITES_FILE);
    sandbox::KillDuringSaves run;
    run.path = FAVOURITES_FILE;
    run.save = [](long n) { rewriteFavourites(favouritesOf(n)); };
    run.contentOf = [](long n) { return n == 0 ? std::string() : favouritesFileText(favouritesOf(n)); };
    run.startUpCleanup = [] { removeLeftoverTemporaries(FAVOURITES_FILE); };
    sandbox::expectSoundAfterKills("favourites", run);
}

RecentItem recentOf(long n)
{
    RecentItem item;
    item.label = "Game " + std::to_string(n % kGames);
    item.launch = "/mnt/SDCARD/Emus/FC/launch.sh";
    item.rompath = "/mnt/SDCARD/Roms/FC/" + item.label + ".nes";
    return item;
}

// The recent list after games 1..n were launched: the newest first, each
// once, at most kRecentListMax.
std::string recentFileOf(long n)
{
    if (n == 0)
        return "";
    std::vector<RecentItem> saved = gRecentList;
    gRecentList.clear();
    for (long i = n; i >= 1 && i > n - static_cast<long>(kRecentListMax); --i)
        gRecentList.push_back(recentOf(i));
    const char kExpected[] = "/tmp/recent-expected.json";
    saveRecentList(kExpected);
    gRecentList = saved;
    return sandbox::readFile(kExpected);
}

TEST(SavesCrashSafety, RecentListSaveLeavesTheOldOrTheNewFileWhole)
{
    sandbox::removeFile(RECENT_LIST_FILE);
    sandbox::KillDuringSaves run;
    run.path = RECENT_LIST_FILE;
    // Each child is a new menu: it starts from what the file holds.
    run.prepare = [](long) {
        gRecentList.clear();
        loadRecentList();
    };
    run.save = [](long n) {
        RecentItem item = recentOf(n);
        add2RecentList(item.label.c_str(), item.launch.c_str(), item.rompath.c_str(), nullptr, item.type, true);
        saveRecentList();
    };
    run.contentOf = recentFileOf;
    run.startUpCleanup = [] { removeLeftoverTemporaries(RECENT_LIST_FILE); };
    sandbox::expectSoundAfterKills("recent list", run);
}

} // namespace
