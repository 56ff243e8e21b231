#include "playback.h"

#include "child_process.h"
#include "music_paths.h"
#include "play_order.h"
#include "song_list.h"

#include "common/logger.h"

#include <chrono>
#include <condition_variable>
#include <pthread.h>
#include <unistd.h>
#include <vector>

std::atomic<int> gMusicVolume{100};

namespace {
enum PlayThreadState {
    PLAY_THREAD_IDLE,
    PLAY_THREAD_RUNNING,
    PLAY_THREAD_STOPPING,
};

// All guarded by sPlayLock.
PlayThreadState sThreadState = PLAY_THREAD_IDLE;
// The program the play thread waits for (tag reader, cover extractor or
// player); -1 between programs.
pid_t sChildPid = -1;
bool sChildIsPlayer = false;
// Set when a new song or a stop arrives, so that the play thread does not
// start the next program for a song that is no longer wanted.
bool sInterrupted = false;
// Wakes the play thread from its idle wait, and play_file_locked from its
// wait for a stopping thread.
std::condition_variable sPlayChanged;

constexpr auto kIdleWait = std::chrono::milliseconds(100);

void endChildLocked()
{
    sInterrupted = true;
    child_end(sChildPid);
}

std::string joined(const std::vector<std::string> &argv)
{
    std::string text;
    for (const std::string &arg : argv) {
        if (!text.empty())
            text += ' ';
        text += arg;
    }
    return text;
}

// Runs one program of a song and waits for it. False when the song was
// replaced or stopped before the program could start.
bool runForSong(const std::vector<std::string> &argv, const char *output, bool isPlayer)
{
    pid_t pid;
    {
        std::unique_lock<std::mutex> lock(sPlayLock);
        if (sInterrupted || sThreadState != PLAY_THREAD_RUNNING)
            return false;
        pid = child_start(argv, output);
        if (pid < 0) {
            // Without a player every song would fail at once; do not spin.
            if (isPlayer)
                sPlayChanged.wait_for(lock, kIdleWait);
            return true;
        }
        sChildPid = pid;
        sChildIsPlayer = isPlayer;
    }
    child_wait_ended(pid);
    {
        std::lock_guard<std::mutex> guard(sPlayLock);
        sChildPid = -1;
        sChildIsPlayer = false;
    }
    child_reap(pid);
    return true;
}

void playSong(const std::string &path)
{
    unlink(SONG_INFO_FILE);
    unlink(SONG_COVER_FILE);
    if (!runForSong({TAG_READER_PROGRAM, "-i", path}, SONG_INFO_FILE, false))
        return;
    if (!runForSong({COVER_EXTRACTOR_PROGRAM, "-i", path, "-an", "-vcodec", "copy", SONG_COVER_FILE}, "/dev/null",
                    false))
        return;
    std::vector<std::string> player = {PLAYER_PROGRAM, "-ao", "alsa", "-format", "s16le", "-novideo", "-softvol",
                                       "-softvol-max", "100", "-volume", std::to_string(gMusicVolume.load()), path};
    std::string line = joined(player);
    oprintf("cmd begin: %s\n", line.c_str());
    runForSong(player, "/dev/null", true);
    oprintf("cmd end: %s\n", line.c_str());
}

void *play_thread(void *)
{
    for (;;) {
        std::string path;
        MusicItem advanced;
        bool didAdvance = false;
        bool fromRecent = false;
        {
            std::unique_lock<std::mutex> lock(sPlayLock);
            if (sThreadState == PLAY_THREAD_STOPPING) {
                sThreadState = PLAY_THREAD_IDLE;
                sPlayChanged.notify_all();
                return nullptr;
            }
            oprintf("play thread list size %d\n", play_pending_count_locked());
            sInterrupted = false;
            if (!play_choose_locked(&path, &advanced, &didAdvance, &fromRecent)) {
                sPlayChanged.wait_for(lock, kIdleWait);
                continue;
            }
            if (!play_path_acceptable(path)) {
                oprintf("not playing %s: not a full path\n", path.c_str());
                sPlayChanged.wait_for(lock, kIdleWait);
                continue;
            }
        }
        if (didAdvance && !fromRecent)
            add_to_recent_list(advanced);
        playSong(path);
    }
}
} // namespace

void play_file_locked(std::unique_lock<std::mutex> &lock, const std::string &path)
{
    // A stopping thread finishes before another may start, so that only one
    // ever runs.
    sPlayChanged.wait(lock, [] { return sThreadState != PLAY_THREAD_STOPPING; });
    endChildLocked();
    play_set_pending_locked(path);
    if (sThreadState == PLAY_THREAD_RUNNING) {
        sPlayChanged.notify_all();
        return;
    }
    pthread_t thread;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (pthread_create(&thread, &attr, play_thread, nullptr) == 0)
        sThreadState = PLAY_THREAD_RUNNING;
    else
        oprintf("start play thread failed\n");
    pthread_attr_destroy(&attr);
}

void playback_stop()
{
    std::lock_guard<std::mutex> guard(sPlayLock);
    play_clear_pending_locked();
    if (sThreadState != PLAY_THREAD_RUNNING)
        return;
    sThreadState = PLAY_THREAD_STOPPING;
    endChildLocked();
    sPlayChanged.notify_all();
}

bool playback_player_running()
{
    std::lock_guard<std::mutex> guard(sPlayLock);
    return sChildPid > 0 && sChildIsPlayer;
}
