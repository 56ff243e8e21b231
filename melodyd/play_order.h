#pragma once
// The play state: the play order built from one song list, the play mode,
// the current song and the songs waiting to be started. All of it is guarded
// by sPlayLock; a song list's lock is only ever taken inside it.
#include "song_list.h"

#include <mutex>
#include <string>
#include <vector>

enum PlayMode {
    PLAY_MODE_IN_ORDER = 0,
    PLAY_MODE_SHUFFLE = 1,
    PLAY_MODE_SINGLE = 2,
};

extern std::mutex sPlayLock;

int play_get_mode();
int play_get_list_type();
std::string play_get_current_path();
std::vector<MusicItem> play_get_order();

// Sets the mode and, when a list type is set, rebuilds the order from it.
void setPlayModeLocal(int mode);

// Plays a song of the folder list, playlist, favourites or recent list.
// Nothing happens unless the path names an existing file the player may be
// given. 0 when the song was handed to the player, else -1.
int play_file_in_list(int type, const std::string &path);

// Steps to the next or previous song of the play order and plays it.
void play_next();
void play_previous();

// Only a full path reaches the player: a relative one would depend on our
// working folder and one starting with "-" would read as an option.
bool play_path_acceptable(const std::string &path);

// For the play thread, with sPlayLock held: the song to play now, if any.
// A pending song goes first; otherwise the order advances past the current
// song (wrapping), or in single-song mode the current song repeats. When the
// order advanced, *advanced receives the entry so it can be added to the
// recent list once the lock is released, and *fromRecent tells whether the
// order was built from that list.
bool play_choose_locked(std::string *path, MusicItem *advanced, bool *didAdvance, bool *fromRecent);
// With sPlayLock held: the pending list becomes just this path.
void play_set_pending_locked(const std::string &path);
void play_clear_pending_locked();
int play_pending_count_locked();
