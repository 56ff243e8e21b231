#include "playback.h"

#include "child_process.h"
#include "music_paths.h"
#include "play_order.h"
#include "song_list.h"

#include "common/file_helpers.h"
#include "common/logger.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <thread>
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

// False only for a reader of the requests alone (see playback.h).
bool sStartsPlayThread = true;

constexpr auto kIdleWait = std::chrono::milliseconds(100);
constexpr auto kEndWait = std::chrono::milliseconds(2000);

// The process's start time (clock ticks since boot) and state letter from
// /proc; false when it is gone.
bool processStart(pid_t pid, unsigned long long *startTime, char *state)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE *fp = fopen(path, "re");
    if (!fp)
        return false;
    char text[1024] = {};
    size_t n = fread(text, 1, sizeof text - 1, fp);
    fclose(fp);
    text[n] = '\0';
    // The name in brackets may hold anything; the fields follow its end.
    const char *close = strrchr(text, ')');
    if (!close)
        return false;
    // State, then 18 fields, then the start time.
    return sscanf(close + 1, " %c %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu",
                  state, startTime) == 2;
}

void writePidFile(pid_t pid)
{
    unsigned long long startTime = 0;
    char state;
    processStart(pid, &startTime, &state);
    char text[48];
    int length = snprintf(text, sizeof text, "%d %llu\n", static_cast<int>(pid), startTime);
    if (writeFileAtomic(PLAYER_PID_FILE, text, static_cast<size_t>(length), false) != 0)
        oprintf("cannot record the player's pid in %s\n", PLAYER_PID_FILE);
}

// Whether the process is still the player that was recorded: a pid is reused
// once its process is gone, and another program must never be ended for it.
// The start time tells, where the command line might not: the player may be
// a script, or a wrapper that runs the real player.
bool isRecordedPlayer(pid_t pid, unsigned long long recordedStart)
{
    unsigned long long startTime;
    char state;
    return processStart(pid, &startTime, &state) && startTime == recordedStart && state != 'Z' && state != 'X';
}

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
        if (isPlayer)
            writePidFile(pid);
    }
    child_wait_ended(pid);
    {
        std::lock_guard<std::mutex> guard(sPlayLock);
        if (isPlayer)
            unlink(PLAYER_PID_FILE);
        sChildPid = -1;
        sChildIsPlayer = false;
        sPlayChanged.notify_all();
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
    if (!sStartsPlayThread)
        return;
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

void playback_set_play_thread(bool starts)
{
    std::lock_guard<std::mutex> guard(sPlayLock);
    sStartsPlayThread = starts;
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

void playback_end_leftover_player()
{
    removeLeftoverTemporaries(PLAYER_PID_FILE);
    FILE *fp = fopen(PLAYER_PID_FILE, "re");
    if (!fp)
        return;
    int pid = 0;
    unsigned long long startTime = 0;
    bool read = fscanf(fp, "%d %llu", &pid, &startTime) == 2;
    fclose(fp);
    unlink(PLAYER_PID_FILE);
    if (!read || pid <= 1 || pid == getpid() || !isRecordedPlayer(pid, startTime))
        return;
    oprintf("ending the player %d an earlier server left\n", pid);
    // The player ran in a process group of its own, with whatever it started.
    pid_t group = getpgid(pid) == pid ? -pid : pid;
    kill(group, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + kEndWait;
    while (isRecordedPlayer(pid, startTime) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (isRecordedPlayer(pid, startTime)) {
        oprintf("player %d did not end, killing it\n", pid);
        kill(group, SIGKILL);
    }
}

void playback_shutdown()
{
    std::unique_lock<std::mutex> lock(sPlayLock);
    play_clear_pending_locked();
    if (sThreadState == PLAY_THREAD_RUNNING)
        sThreadState = PLAY_THREAD_STOPPING;
    endChildLocked();
    sPlayChanged.notify_all();
    pid_t pid = sChildPid;
    if (pid <= 0)
        return;
    if (!sPlayChanged.wait_for(lock, kEndWait, [pid] { return sChildPid != pid; })) {
        oprintf("%d did not end, killing it\n", static_cast<int>(pid));
        kill(-pid, SIGKILL);
    }
}
