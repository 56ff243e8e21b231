// The song list files under kill -9: melodyd rewrites a list on every add,
// remove and played song, and may be killed at any of them (power off, the
// quick menu's restart); the next start reads the file back.
#include "common/file_helpers.h"
#include "kill_during_saves.h"
#include "music_paths.h"
#include "sandbox_support.h"
#include "song_list.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

constexpr long kSongs = 40;

MusicItem songOf(long n)
{
    MusicItem item;
    item.name = "song " + std::to_string(n % kSongs);
    item.path = "/mnt/SDCARD/Music/" + item.name + ".mp3";
    item.length = static_cast<int>(1000 + n % kSongs);
    return item;
}

// The recent list after songs 1..n were played: the newest first, each once.
std::string recentListOf(long n)
{
    if (n == 0)
        return "";
    std::vector<MusicItem> items;
    for (long i = n; i >= 1 && i > n - kSongs; --i)
        items.push_back(songOf(i));
    return song_list_to_text(items);
}

TEST(SongListCrashSafety, RecentListLeavesTheOldOrTheNewFileWhole)
{
    sandbox::removeFile(SONG_LIST_RECENT_FILE);
    sandbox::KillDuringSaves run;
    run.path = SONG_LIST_RECENT_FILE;
    // Each child is a new server: it starts from what the file holds.
    run.prepare = [](long) { song_list_load_all(); };
    run.save = [](long n) { add_to_recent_list(songOf(n)); };
    run.contentOf = recentListOf;
    run.startUpCleanup = [] { removeLeftoverTemporaries(SONG_LIST_RECENT_FILE); };
    sandbox::expectSoundAfterKills("recent list", run);
}

} // namespace
