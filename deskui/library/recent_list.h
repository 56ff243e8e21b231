#pragma once
// The recently played list in memory: at most 20 entries, the most recent
// first. The catalogue load fills it from the file; the launchers add to it.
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

// Removes an earlier entry of the same label, type and ROM path (only when a
// ROM path is given), makes room by dropping the oldest entry, and inserts
// the new one at the front or appends it. rompath and imgpath may be null.
// Returns -1 without a label or launch, else 1.
int add2RecentList(const char *label, const char *launch, const char *rompath, const char *imgpath, int type,
                   bool front);

// Appends every usable line of the recently played file, in file order.
void loadRecentList(const char *path = RECENT_LIST_FILE);
