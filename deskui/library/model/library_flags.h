#pragma once
// Set when the favourites file or the recently played list changed, so that
// the tab window rebuilds the menus that show them.
extern bool gFavoriteChanged;
extern bool gRecentListChanged;
