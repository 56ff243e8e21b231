#pragma once
// The play thread: one outside player run per song, one song after the
// other, with the tag reader and cover extractor run before each song.
#include <atomic>
#include <mutex>
#include <string>

// The volume 0..100 the next player starts with.
extern std::atomic<int> gMusicVolume;

// With sPlayLock held (through lock): ends the song in progress, makes path
// the one pending song and starts the play thread when none runs. Waits,
// with the lock released, for a stopping play thread to finish first.
void play_file_locked(std::unique_lock<std::mutex> &lock, const std::string &path);

// Whether play_file_locked starts the play thread (the server always does).
// Without it a play request only makes the song the pending one: no thread
// and no outside program, for a reader of the requests alone (the fuzz
// target of the command dispatch).
void playback_set_play_thread(bool starts);

// Ends the player and lets the play thread finish.
void playback_stop();

// True while a player we started is running.
bool playback_player_running();

// At start: ends the player an earlier server left running (the process the
// player's pid file names, only while its command line still shows the
// player), so that two songs never play at once.
void playback_end_leftover_player();
// On the way out: ends the player and whatever program a song runs, and
// waits a little for them to go.
void playback_shutdown();
