#pragma once
// Set when the favourites file or the recently played list changed, so that
// the tab window rebuilds the menus that show them.
// Set by worker threads too (the factory reset), read by the user-interface
// thread.
#include <atomic>

extern std::atomic<bool> gFavoriteChanged;
extern std::atomic<bool> gRecentListChanged;
