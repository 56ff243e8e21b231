/*
 * Keeps track of which song is current and which comes next. A request or a step sets the current
 * path and hands it to play_file_locked, which makes it the pending song; the play thread fetches
 * it through play_choose_locked, and once nothing is pending the same call walks the order. The
 * position is not stored but looked up from the current path, so the order can be rebuilt at any
 * time. Functions ending in "Locked" or "_locked" expect sPlayLock to be held.
 */
#include "play_order.h"

#include "playback.h"

#include "common/logger.h"

#include <algorithm>
#include <random>
#include <sys/stat.h>

std::mutex sPlayLock;

namespace {
std::vector<MusicItem> sPlayingList;
int sPlayListType = LIST_NONE;
int sPlayMode = PLAY_MODE_IN_ORDER;
std::string sPlayFilePath;
// Holds one path at most, as each new request replaces the last.
std::vector<std::string> sNewFileList;

// With sPlayLock held.
void rebuildLocked(int type)
{
    // A copy, so shuffling leaves the song list itself in its own order.
    std::vector<MusicItem> source = song_list_copy(type);
    switch (sPlayMode) {
    case PLAY_MODE_SHUFFLE: {
        std::random_device device;
        std::mt19937 generator(device());
        std::shuffle(source.begin(), source.end(), generator);
        sPlayingList = std::move(source);
        break;
    }
    case PLAY_MODE_SINGLE:
        // The current song repeats, so there is no order to walk.
        sPlayingList.clear();
        break;
    default:
        sPlayingList = std::move(source);
        break;
    }
}

int findLocked(const std::string &path, bool logChecks)
{
    for (size_t i = 0; i < sPlayingList.size(); ++i) {
        if (logChecks)
            oprintf("check %s vs %s\n", sPlayingList[i].path.c_str(), path.c_str());
        // The first match wins when a path is listed twice.
        if (sPlayingList[i].path == path)
            return static_cast<int>(i);
    }
    return -1;
}

bool fileExists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void stepOrder(bool forward)
{
    MusicItem entry;
    {
        std::unique_lock<std::mutex> lock(sPlayLock);
        if (sPlayingList.empty()) {
            // Single mode keeps no order, so next and previous both restart the current song.
            if (sPlayMode == PLAY_MODE_SINGLE && !sPlayFilePath.empty())
                play_file_locked(lock, sPlayFilePath);
            return;
        }
        int i = findLocked(sPlayFilePath, forward);
        if (i < 0)
            return;
        int n = static_cast<int>(sPlayingList.size());
        // Adding n keeps the value from going negative: with three songs, back from 0 gives (0 + 3
        // - 1) % 3 = 2, and forward from 2 gives 0.
        int j = forward ? (i + 1) % n : (i + n - 1) % n;
        // Copied because play_file_locked may release the lock while it waits, and the order could
        // be rebuilt meanwhile; the entry is also needed after the unlock.
        entry = sPlayingList[j];
        sPlayFilePath = entry.path;
        play_file_locked(lock, sPlayFilePath);
    }
    add_to_recent_list(entry);
}
} // namespace

int play_get_mode()
{
    std::lock_guard<std::mutex> guard(sPlayLock);
    return sPlayMode;
}

int play_get_list_type()
{
    std::lock_guard<std::mutex> guard(sPlayLock);
    return sPlayListType;
}

std::string play_get_current_path()
{
    std::lock_guard<std::mutex> guard(sPlayLock);
    return sPlayFilePath;
}

std::vector<MusicItem> play_get_order()
{
    std::lock_guard<std::mutex> guard(sPlayLock);
    return sPlayingList;
}

void setPlayModeLocal(int mode)
{
    std::lock_guard<std::mutex> guard(sPlayLock);
    sPlayMode = mode;
    // Only the order changes; the song being played goes on. Before any list is chosen, just the
    // mode is recorded.
    if (sPlayListType != LIST_NONE)
        rebuildLocked(sPlayListType);
}

bool play_path_acceptable(const std::string &path)
{
    return !path.empty() && path[0] == '/';
}

int play_file_in_list(int type, const std::string &path)
{
    // Checked before any state changes, so a refused request leaves the current song and order
    // alone.
    if (!play_path_acceptable(path) || !fileExists(path))
        return -1;
    {
        std::unique_lock<std::mutex> lock(sPlayLock);
        sPlayFilePath = path;
        // The folder list is rebuilt on each request, the others only when the type changes, so
        // picking another song of a shuffled playlist keeps its order.
        if (type == LIST_DIR) {
            rebuildLocked(type);
            oprintf("new playing list size %d, sPlayMode = %d, sPlayListType = %d\n",
                    static_cast<int>(sPlayingList.size()), sPlayMode, sPlayListType);
        } else if (sPlayListType != type) {
            rebuildLocked(type);
        }
        sPlayListType = type;
        play_file_locked(lock, path);
    }
    MusicItem item;
    // A song played from the recent list is not added to it again.
    if (type != LIST_RECENT && song_list_find(type, path, &item) == 0)
        add_to_recent_list(item);
    return 0;
}

void play_next()
{
    stepOrder(true);
}

void play_previous()
{
    stepOrder(false);
}

bool play_choose_locked(std::string *path, MusicItem *advanced, bool *didAdvance, bool *fromRecent)
{
    *didAdvance = false;
    *fromRecent = sPlayListType == LIST_RECENT;
    // The current path is not touched here, as the request that made the song pending has already
    // set it.
    if (!sNewFileList.empty()) {
        *path = sNewFileList.front();
        sNewFileList.erase(sNewFileList.begin());
        oprintf("new play file %s\n", path->c_str());
        return true;
    }
    if (!sPlayingList.empty()) {
        int i = findLocked(sPlayFilePath, false);
        // With the current song absent from the order there is no place to go on from; the play
        // thread waits briefly and asks again.
        if (i < 0)
            return false;
        // The last entry leads back to the first, and an order of one song repeats it.
        const MusicItem &entry = sPlayingList[(i + 1) % sPlayingList.size()];
        sPlayFilePath = entry.path;
        *advanced = entry;
        *didAdvance = true;
        *path = entry.path;
        oprintf("play next file %s\n", path->c_str());
        return true;
    }
    if (sPlayMode == PLAY_MODE_SINGLE && !sPlayFilePath.empty()) {
        *path = sPlayFilePath;
        oprintf("play single file %s\n", path->c_str());
        return true;
    }
    return false;
}

void play_set_pending_locked(const std::string &path)
{
    // Replaces instead of appending: of several songs requested in quick succession, only the
    // latest still waiting is started.
    sNewFileList.assign(1, path);
    oprintf("add %s to new play list , newfilelist size %d\n", path.c_str(), static_cast<int>(sNewFileList.size()));
}

void play_clear_pending_locked()
{
    sNewFileList.clear();
}

int play_pending_count_locked()
{
    return static_cast<int>(sNewFileList.size());
}
