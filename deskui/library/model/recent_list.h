#pragma once
// The recently played list in memory: at most 20 entries, the most recent
// first. The catalogue load fills it from the file; the launchers add to it.
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#define RECENT_LIST_FILE "/mnt/SDCARD/Roms/recentlist.json"

struct RecentItem {
    std::string label;
    std::string launch;
    std::string rompath; // empty: none
    std::string imgpath; // empty: none
    int type = 0;
};

constexpr size_t kRecentListMax = 20;

extern std::vector<RecentItem> gRecentList;
// Held while gRecentList is read or changed: the factory reset empties it
// on its worker thread while the user-interface thread may be reading it.
// The functions below take it themselves.
extern std::recursive_mutex gRecentListLock;

// Removes an earlier entry of the same thing (same type, launch and ROM
// path; an app or port has no ROM path), makes room by dropping the oldest
// entry, and inserts the new one at the front or appends it. The label is no
// part of the identity: two games of the same name are two entries, and a
// game shown under another name is still the same one. rompath and imgpath
// may be null. Returns -1 without a label or launch, else 1.
int add2RecentList(const char *label, const char *launch, const char *rompath, const char *imgpath, int type,
                   bool front);

// True when both name the same launched thing (see add2RecentList).
bool sameRecentEntry(const RecentItem &a, const RecentItem &b);

// Appends every usable line of the recently played file, in file order.
void loadRecentList(const char *path = RECENT_LIST_FILE);
// The same from an open file, read from where it stands.
void readRecentList(FILE *fp);
// The file's text for the list: one compact object a line, most recent
// first. False when a line could not be made (out of memory).
bool recentListText(std::string *text);
// Replaces the file with the list, one compact object a line, most recent
// first; written beside it and renamed over it, then flushed. 0 or -1.
int saveRecentList(const char *path = RECENT_LIST_FILE);
// Empties the list and deletes its file (ClearRecentAction). 0, or -1 when a
// file that exists could not be deleted.
int clearRecentList(const char *path = RECENT_LIST_FILE);
