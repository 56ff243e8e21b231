#pragma once
// The Favorites and Recent lists of the tab window and the actions that
// change them: adding, removing and clearing favourites, clearing the
// recently played list.
#include "deskui/library/model/favourite_entries.h"

#include "deskui/shell/action.h"
#include "deskui/shell/text_menu.h"
#include "deskui/shell/text_menu_item.h"

// A row of the Favorites list: it keeps the line it was built from, so a
// rewrite of the file writes back what was read.
class FavouriteMenuItem : public TextMenuItem {
public:
    FavouriteMenuItem(const char *label, Action *action, FavouriteEntry entry)
        : TextMenuItem(label, nullptr, action, true), entry(std::move(entry))
    {
    }
    FavouriteEntry entry;
};

// The Favorites list from the favourites file; null when the file cannot be
// opened. Lines of an emulator, app or port no longer installed are left
// out (and stay in the file); a second line of the same favourite is dropped
// and the file rewritten without it.
TextMenu *create_favourite_menu();
// The Recent list from gRecentList; null when it is empty.
TextMenu *create_recentlist_menu();
// Deletes the rows marked removed and, when there were any, rewrites the
// favourites file from the rows left and sets the changed flags. Returns
// the rows removed.
int removeMarkedFavourites(TextMenu *menu);

class AddFavoriteAction : public Action {
public:
    AddFavoriteAction(int kind, TextMenuItem *item) : mItem(item) { mWinType = kind; }
    int dowork(void *) override;

private:
    TextMenuItem *mItem; // not owned
};

class RemoveFavoriteAction : public Action {
public:
    explicit RemoveFavoriteAction(TextMenuItem *item) : mItem(item) {}
    int dowork(void *) override;

private:
    TextMenuItem *mItem;
};

class ClearFavoriteAction : public Action {
public:
    explicit ClearFavoriteAction(ListMenu *menu) : mMenu(menu) {}
    int dowork(void *) override;

private:
    ListMenu *mMenu;
};

class ClearRecentAction : public Action {
public:
    explicit ClearRecentAction(ListMenu *menu) : mMenu(menu) {}
    int dowork(void *) override;

private:
    ListMenu *mMenu;
};
