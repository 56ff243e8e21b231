/*
 * Builds the Favorites and Recent menus from stored entries and carries out the actions that
 * change them. Both builders resolve an entry to an installed app, port or emulator, wrap it in an
 * action, and skip entries that resolve to nothing or repeat an earlier row. Removal has two
 * stages: RemoveFavoriteAction marks a row, and removeMarkedFavourites deletes the marked rows and
 * rewrites the file. Changes are announced through gFavoriteChanged and gRecentListChanged; a
 * change to the favourites raises both, because Recent rows also carry the favourite mark.
 */
#include "deskui/library/favourite_actions.h"
#include "deskui/library/app_action.h"
#include "deskui/library/emu_action.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/folder_scan.h"
#include "deskui/library/model/item_lookup.h"
#include "deskui/library/model/launchers.h"
#include "deskui/library/model/library_flags.h"
#include "deskui/library/model/recent_list.h"

#include "deskui/shell/command_codes.h"

#include "common/localized_json.h"
#include "common/logger.h"
#include "platform/titledex.h"

#include <algorithm>
#include <unistd.h>

namespace {

bool isGameKind(int kind)
{
    return kind == kKindEmuGame || (kind >= 5 && kind <= 14);
}

TextMenu *newFavouritesStyleMenu()
{
    auto *menu = new TextMenu("skin/list-item-2line-long-bg-f.png", "skin/list-item-2line-long-bg-n.png", 5, 8);
    menu->mShowRowNumber = false;
    menu->mListRect = {0, 80, 1280, 580};
    return menu;
}

// Any kind other than kKindApp is looked up among the ports, so callers check the kind first. The
// result still belongs to the list and must not be deleted.
const AppItem *findApp(int kind, const char *launch)
{
    const AppList &list = kind == kKindApp ? gAppList : gPortList;
    const int index = findAppIdx(list, launch);
    return index >= 0 ? list[index].get() : nullptr;
}

// The shown name of a game: the stored label, or the game-name library's
// for an emulator of short names.
std::string shownGameName(const EmuItem &emu, const std::string &label, const std::string &rompath)
{
    if (!emu.shortname)
        return label;
    std::string language = getSystemLanguage();
    if (language.empty())
        language = "en.lang";
    const std::string name = libraryGameName(language, rompath);
    // A ROM the name library does not know keeps its stored label, so a row is not left blank by
    // the lookup.
    return name.empty() ? label : name;
}

// Pairs a finished row with its sort value, which is 0 when the line in the file had no order.
struct BuiltRow {
    FavouriteMenuItem *item;
    int order;
};

} // namespace

TextMenu *create_favourite_menu()
{
    // Mode r+ needs an existing file that is also writable, and creates nothing; the e flag closes
    // the descriptor on exec, so a launched program does not inherit it.
    FILE *fp = fopen(FAVOURITES_FILE, "r+e");
    if (!fp)
        return nullptr;
    std::vector<FavouriteEntry> entries = readFavourites(fp);
    fclose(fp);

    std::vector<BuiltRow> rows;
    bool rewrite = false;
    for (FavouriteEntry &entry : entries) {
        oprintf("favourite menu %s %d %s\n", entry.label.c_str(), entry.type, entry.launch.c_str());
        Action *action = nullptr;
        std::string shown = entry.label;
        if (entry.type == kKindApp || entry.type == kKindPort) {
            if (const AppItem *app = findApp(entry.type, entry.launch.c_str()))
                action = new AppAction(entry.type, app, true);
        } else if (entry.type == kKindEmuGame) {
            if (EmuItem *emu = findEmuByLaunch(entry.launch.c_str())) {
                shown = shownGameName(*emu, entry.label, entry.rompath);
                action = new EmuAction(emu, shown, entry.rompath, entry.imgpath, kKindEmuGame, true, 0, -1);
            }
        }
        // Covers both an unknown type and a launch command that no longer matches anything
        // installed. Such a line does not by itself cause a rewrite of the file.
        if (!action) {
            oprintf("invalid favorite menu type %d, launch %s, other %d %p(%d)\n", entry.type, entry.launch.c_str(),
                    0, static_cast<void *>(nullptr), 0);
            continue;
        }
        auto repeat = std::find_if(rows.begin(), rows.end(),
                                   [&entry](const BuiltRow &row) { return sameFavourite(row.item->entry, entry); });
        // The first line of a favourite wins. No row has taken the later line's action yet, so it
        // is deleted here, and the flag makes the file be written again without the repeat.
        if (repeat != rows.end()) {
            oprintf("%s is repeat\n", entry.label.c_str());
            delete action;
            rewrite = true;
            continue;
        }
        // The order is read before the entry is moved into the row; after the move only
        // item->entry may be used, as the sublabel code below does.
        const int order = entry.hasOrder ? entry.order : 0;
        auto *item = new FavouriteMenuItem(shown.c_str(), action, std::move(entry));
        item->mFavourite = true;
        if (item->entry.hasSublabel) {
            item->mSubLabel = item->entry.sublabel;
            item->mHasSubLabel = true;
        }
        rows.push_back({item, order});
    }

    std::vector<OrderData> keys;
    // Only small keys are sorted. Each key remembers its position in rows, so the sorted sequence
    // can find its row again.
    for (size_t i = 0; i < rows.size(); ++i)
        keys.push_back({rows[i].order, static_cast<int>(i)});
    std::sort(keys.begin(), keys.end(), customSort);
    TextMenu *menu = newFavouritesStyleMenu();
    std::vector<FavouriteEntry> ordered;
    for (const OrderData &key : keys) {
        menu->mItemList.push_back(rows[key.index].item);
        // Collected in display order, so a rewrite also stores the lines in the order the menu
        // shows them.
        ordered.push_back(rows[key.index].item->entry);
    }
    if (rewrite) {
        oprintf("need to format favourit file\n");
        rewriteFavourites(ordered);
    }
    return menu;
}

int removeMarkedFavourites(TextMenu *menu)
{
    if (!menu)
        return 0;
    int removed = 0;
    for (auto it = menu->mItemList.begin(); it != menu->mItemList.end();) {
        auto *item = static_cast<TextMenuItem *>(*it);
        if (!item->mRemoved) {
            ++it;
            continue;
        }
        oprintf("refresh %s removed %d\n", item->mLabel.c_str(), 1);
        delete item;
        // erase returns the position after the removed row, so the loop must not advance again or
        // it would skip a row.
        it = menu->mItemList.erase(it);
        ++removed;
    }
    // With nothing marked, the file is not written and neither changed flag is raised.
    if (removed == 0)
        return 0;
    std::vector<FavouriteEntry> left;
    for (TextMenuItemProvider *row : menu->mItemList) {
        if (auto *item = dynamic_cast<FavouriteMenuItem *>(row)) {
            oprintf("write %s to file\n", item->entry.label.c_str());
            left.push_back(item->entry);
        }
    }
    rewriteFavourites(left);
    // Keeps the cursor on an existing row: with 5 rows, the cursor at 4 and 2 rows removed, 3 are
    // left and the cursor moves to 2. An emptied list puts it at 0.
    if (menu->mCurrPos >= menu->getListNum())
        menu->mCurrPos = menu->getListNum() > 0 ? menu->getListNum() - 1 : 0;
    gFavoriteChanged = true;
    gRecentListChanged = true;
    return removed;
}

TextMenu *create_recentlist_menu()
{
    // Held for the whole build, because shown and markPath point into the entries of gRecentList
    // and would dangle if the list changed meanwhile.
    std::lock_guard<std::recursive_mutex> hold(gRecentListLock);
    if (gRecentList.empty())
        return nullptr;
    TextMenu *menu = newFavouritesStyleMenu();
    // Opened once and shared by the favourite lookups of all rows, then closed after the loop.
    FILE *favourites = fopen(FAVOURITES_FILE, "re");
    std::vector<const RecentItem *> shown;
    for (const RecentItem &entry : gRecentList) {
        oprintf("recent list %s %d\n", entry.label.c_str(), entry.type);
        Action *action = nullptr;
        const char *markPath = entry.rompath.c_str();
        if (entry.type == kKindApp || entry.type == kKindPort) {
            if (const AppItem *app = findApp(entry.type, entry.launch.c_str()))
                action = new AppAction(entry.type, app, true);
            // Apps and ports have their favourite mark looked up by launch command, games by ROM
            // path.
            markPath = entry.launch.c_str();
        } else if (entry.type == kKindEmuGame) {
            if (EmuItem *emu = findEmuByLaunch(entry.launch.c_str()))
                action = new EmuAction(emu, entry.label, entry.rompath, entry.imgpath, kKindEmuGame, true, 0, -1);
        }
        if (!action) {
            oprintf("invalid recentlist type %d, launch %s, other %d %p\n", entry.type, entry.launch.c_str(), 0,
                    static_cast<void *>(nullptr));
            continue;
        }
        // One row per launched thing: another game of the same name is
        // another row.
        if (std::any_of(shown.begin(), shown.end(),
                        [&entry](const RecentItem *other) { return sameRecentEntry(*other, entry); })) {
            delete action;
            continue;
        }
        shown.push_back(&entry);
        auto *item = new TextMenuItem(entry.label.c_str(), nullptr, action, true);
        item->mFavourite = isFavourite(favourites, markPath);
        menu->mItemList.push_back(item);
    }
    if (favourites)
        fclose(favourites);
    oprintf("%d items added\n", menu->getListNum());
    return menu;
}

int AddFavoriteAction::dowork(void *)
{
    oprintf("add favorite %d\n", mWinType);
    if (mWinType != kKindApp && mWinType != kKindPort && !isGameKind(mWinType)) {
        oprintf("add to favorite error: unkown win %d\n", mWinType);
        return CODE_BACK;
    }
    FavouriteEntry entry;
    entry.type = mWinType;
    entry.hasSublabel = true;
    // A missing row gives a null action, the casts below then give null, and the method returns
    // before mItem is dereferenced.
    Action *action = mItem ? mItem->theaction : nullptr;
    if (mWinType == kKindApp || mWinType == kKindPort) {
        auto *app = dynamic_cast<AppAction *>(action);
        if (!app || !app->app) {
            oprintf("add to favorite error: app param %p\n", static_cast<void *>(app));
            return CODE_BACK;
        }
        entry.label = app->app->label;
        entry.launch = app->app->launch;
        entry.sublabel = app->app->description;
    } else {
        auto *game = dynamic_cast<EmuAction *>(action);
        if (!game) {
            oprintf("add to favorite error: emu param %p\n", static_cast<void *>(game));
            return CODE_BACK;
        }
        if (!game->emu) {
            oprintf("add to favorite error: emuitem %p\n", static_cast<const void *>(game->emu));
            return CODE_BACK;
        }
        // Marks the entry as one that also needs a ROM path, which the check before saving
        // enforces.
        entry.isGame = true;
        entry.label = mItem->getLabel();
        entry.launch = game->emu->launch;
        entry.rompath = game->rompath;
        entry.imgpath = game->imgpath;
        entry.sublabel = game->emu->label;
        oprintf("add to favorite label %s, launch %s, type %d, rompath %s, imgpath %s, sublabel %s\n",
                entry.label.c_str(), entry.launch.c_str(), entry.type, entry.rompath.c_str(), entry.imgpath.c_str(),
                entry.sublabel.c_str());
    }
    // Without a launch command nothing could start the favourite again.
    if (entry.label.empty() || entry.launch.empty() || (entry.isGame && entry.rompath.empty()))
        return CODE_BACK;
    // The row shows the mark only once the append has reported success with 0.
    if (appendFavourite(entry) == 0)
        mItem->mFavourite = true;
    gFavoriteChanged = true;
    gRecentListChanged = true;
    return CODE_BACK;
}

int RemoveFavoriteAction::dowork(void *)
{
    // The row is only marked, so pointers to it stay valid until removeMarkedFavourites deletes
    // it.
    if (mItem)
        mItem->mRemoved = true;
    return CODE_BACK;
}

int ClearFavoriteAction::dowork(void *)
{
    // The rows stay in the menu when clearing the file fails, so the list keeps matching what is
    // stored.
    if (clearFavourites() == 0) {
        if (mMenu)
            mMenu->clearItemList();
        gFavoriteChanged = true;
        gRecentListChanged = true;
    }
    return CODE_BACK;
}

int ClearRecentAction::dowork(void *)
{
    clearRecentList();
    if (mMenu)
        mMenu->clearItemList();
    // Favorites rows do not depend on the recent list, so only this flag is raised.
    gRecentListChanged = true;
    return CODE_BACK;
}
