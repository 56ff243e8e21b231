#pragma once
// The four song lists: the songs of the last chosen folder, the recently
// played songs, the favourites and the playlist. Each list has its own lock;
// the last three are kept in files on the SD card.
#include <string>
#include <vector>

struct MusicItem {
    std::string name; // shown name
    std::string path; // full path
    int offset = 0;
    int length = 0;
};

// The list types as the protocol numbers them; 0 is "no list".
enum SongListType {
    LIST_NONE = 0,
    LIST_DIR = 1,
    LIST_RECENT = 2,
    LIST_FAVORITE = 3,
    LIST_PLAYLIST = 4,
};

// Loads the favourites, the recent list and the playlist from their files;
// a missing or unreadable file leaves its list empty.
void song_list_load_all();

// A copy of a list, taken under its lock.
std::vector<MusicItem> song_list_copy(int type);
// Copies the first song with this path into *item. 0 when found, else -1.
int song_list_find(int type, const std::string &path, MusicItem *item);

// Replaces the folder list with the songs of a folder, sorted by name.
// The number of songs, or -1 when the folder cannot be opened (the list is
// then empty).
int song_list_read_dir(const char *folder);

// Puts a song at the front of the playlist or the favourites unless one with
// the same path is there already; rewrites the file when it changed.
// 1 when added, 0 when the path was present.
int song_list_add(int type, const MusicItem &item);
// Moves the song to the front of the recent list and rewrites its file.
void add_to_recent_list(const MusicItem &item);
// Removes the first song with this path and rewrites the file. 0 when one
// was removed, -1 when none matched.
int song_list_remove(int type, const std::string &path);
// Empties the list and deletes its file.
void song_list_clear(int type);

// The song list file's text: a formatted JSON array, paths on the SD card
// stored relative to it.
std::string song_list_to_text(const std::vector<MusicItem> &items);
// The songs of a song list file's text; elements without a string name and
// path, or whose name or path is not UTF-8, are skipped. False (no songs)
// when the text is no JSON array at all.
bool song_list_parse(const char *text, std::vector<MusicItem> *items);
std::vector<MusicItem> song_list_from_text(const char *text);

// The path with every run of slashes made one, the form the lists keep:
// "/mnt/SDCARD//Music/a.mp3" must be stored and read back as the song on
// the card, not as "/Music/a.mp3".
std::string song_path_normalised(const std::string &path);
