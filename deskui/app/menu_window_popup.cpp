// The context menu (MENU) of the generic list window, by window type.
#include "common/logger.h"
#include "deskui/app/menu_window.h"
#include "deskui/library/db_cached_text_menu.h"
#include "deskui/library/favourite_actions.h"
#include "deskui/library/model/emu_item.h"
#include "deskui/library/search_windows.h"
#include "deskui/settings/system_actions.h"
#include "deskui/shell/actions.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/list_popup.h"
#include "deskui/shell/text_menu_item.h"

namespace {
constexpr int kRefreshRoms = 54;
constexpr int kRefresh = 53;
constexpr int kOpen = 51;
constexpr int kAddToFavorites = 55;
constexpr int kDelete = 110;
constexpr int kSearch = 134;
constexpr int kTitleGames = 1;

constexpr int kRemoveRomTitle = 106;
constexpr int kRemoveRomMessage = 107;
} // namespace

void MenuWindow::openContextMenu()
{
    switch (mType) {
    case MENU_TYPE_EMU_GRID: {
        // This popup has a single row, so the shape is asked for one.
        PopupShape shape = popupShapeFor(1);
        pushListPopup(kRefresh, shape.background,
                      buildPopupMenu({{kRefreshRoms, newRefreshRomsWork(), true}}, shape.y, shape.height));
        break;
    }
    case MENU_TYPE_ROM_LIST:
        openRomListMenu();
        break;
    default:
        // A page's menu opens only if the type is registered, has a menu and its list was built;
        // otherwise nothing opens.
        if (const ListPage *page = findListPage(mType); page && page->menu && mList)
            page->menu(pageContext(), mList);
        break;
    }
}

void MenuWindow::openRomListMenu()
{
    // eventHandling() gets here only with a list in place, so mList itself is not tested. With no
    // row under the cursor there is nothing to act on.
    auto *item = static_cast<TextMenuItemProvider *>(mList->getItemByIndex(mList->mCurrPos));
    if (!item)
        return;
    Action *action = item->getAction();
    bool searching = !mList->mSearchStr.empty();
    std::vector<PopupRow> rows;
    if (!action || !action->showmenu()) {
        // A folder row: only the plain list offers a rebuild and the search.
        if (searching)
            return;
        oprintf("popup menu search str is %s\n", mList->mSearchStr.c_str());
        rows.push_back({kRefreshRoms, new GeneralAction(send_remove_single_db_msg, nullptr), true});
        rows.push_back({kSearch, new PopupSearchIME(mType, static_cast<EmuItem *>(mData)), true});
        PopupShape shape = popupShapeFor(2);
        pushListPopup(kTitleGames, shape.background, buildPopupMenu(rows, shape.y, shape.height));
        return;
    }
    if (!searching)
        rows.push_back({kRefreshRoms, new GeneralAction(send_remove_single_db_msg, nullptr), true});
    // This action belongs to the row and goes in with false, while the actions made here with new
    // go in with true.
    rows.push_back({kOpen, action, false});
    rows.push_back({kAddToFavorites, new AddFavoriteAction(mType, static_cast<TextMenuItem *>(item)), true});
    // The row index is read now, when the menu opens, and not when the dialog is answered. The
    // delete sits inside the dialog action, so choosing the row only asks.
    rows.push_back({kDelete,
                    new PopupDialogAction(kRemoveRomTitle, kRemoveRomMessage, false,
                                          new DeleteRomAction(mList, mList->mCurrPos)),
                    true});
    if (!searching)
        rows.push_back({kSearch, new PopupSearchIME(mType, static_cast<EmuItem *>(mData)), true});
    // The plain list comes to five rows; a search result has three, as the rebuild and the search
    // are left out.
    PopupShape shape = popupShapeFor(static_cast<int>(rows.size()));
    static const char *const kRowLogs[] = {"", "", "2line bg\n", "3line bg\n", "4line bg\n"};
    // The table ends at index 4, so the test keeps the index in range. Three rows log "3line bg",
    // and five rows log nothing.
    if (rows.size() < 5)
        oprintf("%s", kRowLogs[rows.size()]);
    pushListPopup(kTitleGames, shape.background, buildPopupMenu(rows, shape.y, shape.height));
}
