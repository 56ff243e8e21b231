// The keys of the tab window: the list or the tab bar, the tab commands,
// the edit mode and the tab context menu.
#include "common/logger.h"
#include "common/settings_store.h"
#include "deskui/app/editor_providers.h"
#include "deskui/app/tab_icon_lists.h"
#include "deskui/app/tab_menu_window.h"
#include "deskui/library/favourite_actions.h"
#include "deskui/library/game_detail_window.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/library/search_windows.h"
#include "deskui/settings/system_actions.h"
#include "deskui/shell/actions.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/dialog_window.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/icon_menu.h"
#include "deskui/shell/list_popup.h"
#include "deskui/shell/theme.h"
#include "deskui/shell/window.h"

namespace {
constexpr int kLabelEdit = 168;
constexpr int kLabelRemoveFavorite = 81;
constexpr int kLabelClearFavorite = 79;
constexpr int kLabelAddToFavorites = 55;
constexpr int kLabelClearList = 77;
constexpr int kLabelSearchAll = 212;
constexpr int kLabelRefreshRoms = 54;
constexpr int kDialogSave = 93;
constexpr int kDialogSaveQuestion = 161;

// Set by the save dialog's cancel, read when edit mode ends.
bool sDiscardEdit = false;

// Keep this set equal to the titles that emuListOf and appListOf know: enterEditMode dereferences
// the list of a tab that passes here without a null check.
bool isEditableTab(int title)
{
    return title == TAB_APPS || title == TAB_GAMES || title == TAB_BESTS || title == TAB_PORTS;
}

bool isStorageEvent(int code)
{
    return code == CODE_SDCARD_MOUNTED || code == CODE_SDCARD_REMOVED || code == CODE_EXTUDISK_MOUNTED ||
           code == CODE_EXTUDISK_REMOVED;
}

// Null means the tab holds no emulators; enterEditMode then turns to appListOf.
EmuList *emuListOf(int title)
{
    return title == TAB_GAMES ? &gEmuList : title == TAB_BESTS ? &gBestEmuList : nullptr;
}

AppList *appListOf(int title)
{
    return title == TAB_APPS ? &gAppList : title == TAB_PORTS ? &gPortList : nullptr;
}
} // namespace

// Only posts the request. The list is replaced later, when the window reads the code from the
// event queue and handleTab calls enterEditMode.
int change_to_editor_mode(void *)
{
    oprintf("push save modification message\n");
    postCommandEvent(CODE_ENTER_EDIT_MODE);
    return CODE_BACK;
}

// Clears the discard flag before posting, so that leaveEditMode keeps the choices and lets the
// grid's provider write them.
int save_modification(void *)
{
    oprintf("push save modification message\n");
    sDiscardEdit = false;
    postCommandEvent(CODE_LEAVE_EDIT_MODE);
    return CODE_BACK;
}

void cancel_modification()
{
    oprintf("discard modification message\n");
    sDiscardEdit = true;
    postCommandEvent(CODE_LEAVE_EDIT_MODE);
}

// With the list focused, the list reads the event and this method interprets its answer; otherwise
// the window waits for the event itself. A result of -1 means nothing is left for the caller,
// while storage, redraw, launch and navigation codes are passed up.
int TabMenuWindow::eventHandling()
{
    ListMenu *list = currentList();
    if (mListFocused && list) {
        int code = list->eventHandling();
        if (code == CODE_LAUNCH || code == CODE_REDRAW || isStorageEvent(code))
            return code;
        if (code == CODE_LIST_TOP_EDGE) {
            setListsFocused(false);
            return -1;
        }
        if (code == CODE_BACK) {
            // While editing, BACK asks the save question and the focus stays on the grid.
            if (editing()) {
                handleTab(CODE_BACK);
                return -1;
            }
            if (gEnableHomeWindow && gAllowFocusOnTab == 0)
                return CODE_BACK_TO_NAVIGATION;
            setListsFocused(false);
            return -1;
        }
        // RIGHT leaving a row of the Favorites or Recent list opens its
        // detail page (their rows are text rows; the grids have none).
        if (code == CODE_LIST_RIGHT_EDGE && !editing() &&
            (currentTabTitle() == TAB_FAVORITES || currentTabTitle() == TAB_RECENT)) {
            showCursorDetail(list);
            return -1;
        }
        // The rest, including the posted edit-mode codes, is shared with the tab bar. LEFT and
        // RIGHT have no effect there while the list has the focus.
        handleTab(code);
        return -1;
    }

    int code = wait_event(nullptr);
    handleTab(code);
    if (isStorageEvent(code) || code == CODE_REDRAW)
        return code;
    if (code == CODE_NETPLAY_CHANGED) {
        // The Netplay list gets the change even when another tab is current.
        for (TabItem &tab : mTabs)
            if (tab.title == TAB_NETPLAY && tab.tabmenu)
                tab.tabmenu->onUnhandledEvent(code);
        return -1;
    }
    // Both A and B are tested because isConfirmCode decides which of the two confirms. DOWN enters
    // the list as well, but without a list the focus stays on the bar.
    if (code == CODE_DOWN || ((code == CODE_A || code == CODE_B) && isConfirmCode(code))) {
        if (list)
            setListsFocused(true);
        return -1;
    }
    if (isBackCode(code) && gEnableHomeWindow) {
        if (editing()) {
            handleTab(CODE_BACK);
            return -1;
        }
        return CODE_BACK_TO_NAVIGATION;
    }
    return -1;
}

// An index that is current already or out of range changes nothing. The old list is deactivated
// before mCurTab moves, because currentList() follows the current tab. Callers scroll mFirstTab
// themselves beforehand.
void TabMenuWindow::changeTab(int newTab)
{
    if (newTab == mCurTab || newTab < 0 || newTab >= static_cast<int>(mTabs.size()))
        return;
    // Edit mode belongs to the tab being edited: changing tabs keeps it
    // only while that tab is current.
    if (ListMenu *old = currentList())
        old->activate(false);
    mCurTab = newTab;
    if (ListMenu *now = currentList())
        now->activate(true);
    oprintf("start = %d, tabidx = %d\n", mFirstTab, mCurTab);
}

int TabMenuWindow::handleTab(int code)
{
    int count = static_cast<int>(mTabs.size());
    switch (code) {
    case CODE_LEFT:
    case CODE_L:
        // LEFT belongs to a focused list, whereas L switches tabs from either focus.
        if (code == CODE_LEFT && mListFocused)
            break;
        if (editing() || mCurTab <= 0)
            break;
        // Scrolls early so that a tab to the left stays visible. With mFirstTab 2 and mCurTab 3,
        // the new tab is 2 and the bar then starts at 1.
        if (mCurTab - 1 <= mFirstTab && mFirstTab > 0)
            --mFirstTab;
        changeTab(mCurTab - 1);
        break;
    case CODE_RIGHT:
    case CODE_R:
        if (code == CODE_RIGHT && mListFocused)
            break;
        if (editing() || mCurTab + 1 >= count)
            break;
        // With three visible tabs from 0 and mCurTab 2, the new tab 3 would lie outside 0 to 2, so
        // the bar moves to 1 to 3.
        if (mCurTab + 1 >= mFirstTab + mVisibleTabs)
            ++mFirstTab;
        changeTab(mCurTab + 1);
        break;
    case CODE_START: {
        if (editing())
            break;
        int style = GetKeyShm(&gShmInfo, SLOT_MENU_STYLE_L1);
        oprintf("switch menuform %d->", style);
        // Steps to the next style and wraps to 0 after the last. The value is stored before the
        // tabs are torn down and built again.
        style = (style + 1) % kMenuStyleCount;
        oprintf("%d\n", style);
        SetKeyShm(&gShmInfo, SLOT_MENU_STYLE_L1, style);
        saveSystemState(&gShmInfo, gThemePath);
        deinitTab();
        initTab();
        // The focus has to be applied again because the lists it was set on are gone.
        setListsFocused(mListFocused);
        break;
    }
    case CODE_SELECT:
        if (!editing())
            openGlobalSearch();
        break;
    case CODE_MENU:
        if (!editing())
            openTabPopup();
        break;
    case CODE_ENTER_EDIT_MODE:
        enterEditMode();
        break;
    case CODE_BACK:
        if (editing()) {
            // Emptying the popup list first leaves one save dialog however often BACK is pressed.
            // Both answers post CODE_LEAVE_EDIT_MODE and differ only in sDiscardEdit.
            clearPopupList();
            gPopupList.push_back(new DialogWindow(kDialogSave, kDialogSaveQuestion, false,
                                                  new GeneralAction(save_modification, nullptr),
                                                  cancel_modification));
        }
        break;
    case CODE_LEAVE_EDIT_MODE:
        // A second leave code in the queue must not get through: mEditTab is -1 by then and would
        // be used as an index.
        if (editing())
            leaveEditMode();
        break;
    default:
        break;
    }
    return -1;
}

// Replaces the current tab's list with a grid whose provider works on the catalogue list itself.
// The grid form is used whatever menu style is set.
void TabMenuWindow::enterEditMode()
{
    int title = currentTabTitle();
    if (editing() || !isEditableTab(title))
        return;
    IconMenu *grid = newTabIconMenu(kMenuStyleGrid);
    EditorProvider *provider;
    if (EmuList *emus = emuListOf(title)) {
        addEmuCells(grid, *emus, kMenuStyleGrid, true, nullptr);
        auto *emuProvider = new EmuEditorProvider(*emus);
        // The flags are taken before any choice is made; restoreEditVisibility puts them back if
        // the edit is dropped.
        mEditSnapshot = emuProvider->snapshot();
        provider = emuProvider;
    } else {
        // Not null here: the tab is editable and holds no emulators, so it is Apps or Ports.
        AppList *apps = appListOf(title);
        addAppCells(grid, *apps, title == TAB_PORTS ? 47 : 3, kMenuStyleGrid, true, nullptr);
        auto *appProvider = new AppEditorProvider(*apps);
        mEditSnapshot = appProvider->snapshot();
        provider = appProvider;
    }
    grid->mEditor = provider;
    grid->mFocused = mListFocused;
    // The tab owns its list, so the old one is freed before the grid takes its slot. From the
    // assignment to mEditTab on, editing() is true.
    delete mTabs[mCurTab].tabmenu;
    mTabs[mCurTab].tabmenu = grid;
    mEditTab = mCurTab;
    sDiscardEdit = false;
}

// Undoes the choices but does not end edit mode, so leaveEditMode has to follow. A second call
// before that deletes a null provider and restores the same flags.
void TabMenuWindow::restoreEditVisibility()
{
    if (!editing())
        return;
    int title = mTabs[mEditTab].title;
    auto *grid = static_cast<IconMenu *>(mTabs[mEditTab].tabmenu);
    if (grid) {
        // Dropped without saving: the choices of this edit never reach a file.
        delete grid->mEditor;
        // Null keeps the grid's own deletion from reaching the freed provider.
        grid->mEditor = nullptr;
    }
    if (EmuList *emus = emuListOf(title))
        EmuEditorProvider(*emus).restore(mEditSnapshot);
    else if (AppList *apps = appListOf(title))
        AppEditorProvider(*apps).restore(mEditSnapshot);
}

void TabMenuWindow::leaveEditMode()
{
    // The restore must come before the grid is deleted, since that deletion would write the
    // rejected choices.
    if (sDiscardEdit)
        restoreEditVisibility();
    sDiscardEdit = false;
    int tab = mEditTab;
    // Deleting the grid makes its provider write the visibility files.
    delete mTabs[tab].tabmenu;
    mTabs[tab].tabmenu = nullptr;
    // The slot is null and edit mode is off before initContent runs, so nothing refers to the
    // deleted grid any more.
    mEditTab = -1;
    mEditSnapshot.clear();
    initContent();
    setListsFocused(mListFocused);
}

void TabMenuWindow::openTabPopup()
{
    int title = currentTabTitle();
    ListMenu *list = currentList();
    // Null without a list or a loaded row; the Favorites and Recent rows are then left out. The
    // pointer was a TextMenuItemProvider before it became void, so textRow casts back to that type
    // first.
    void *cursorItem = list ? list->getItemByIndex(list->mCurrPos) : nullptr;
    std::vector<PopupRow> rows;
    // Sizes the popup through popupShapeFor and must be kept in step with the rows by hand: two
    // shared rows, plus those of the tab.
    int shapeRows = 2;
    // The rows of the Favorites and Recent lists are text rows.
    auto textRow = [cursorItem]() { return static_cast<TextMenuItem *>(static_cast<TextMenuItemProvider *>(cursorItem)); };
    // The database removal comes with the system actions; its row does
    // nothing until then.
    if (isEditableTab(title) && title != TAB_PORTS) {
        rows.push_back({kLabelEdit, new GeneralAction(change_to_editor_mode, nullptr), true});
        shapeRows = 3;
    } else if (title == TAB_FAVORITES && cursorItem) {
        // The question's string id directly follows the label's: row 81 asks with 82, and the
        // clear rows 79 and 77 ask with 80 and 78.
        rows.push_back({kLabelRemoveFavorite,
                        new PopupDialogAction(kLabelRemoveFavorite, kLabelRemoveFavorite + 1, false,
                                              new RemoveFavoriteAction(textRow())),
                        true});
        rows.push_back({kLabelClearFavorite,
                        new PopupDialogAction(kLabelClearFavorite, kLabelClearFavorite + 1, false,
                                              new ClearFavoriteAction(list)),
                        true});
        shapeRows = 4;
    } else if (title == TAB_RECENT && cursorItem) {
        TextMenuItem *row = textRow();
        // A favourite takes its window type from the row's action, so a row without one is not
        // offered this entry.
        if (row->getAction())
            rows.push_back({kLabelAddToFavorites, new AddFavoriteAction(row->getAction()->mWinType, row), true});
        rows.push_back({kLabelClearList,
                        new PopupDialogAction(kLabelClearList, kLabelClearList + 1, false, new ClearRecentAction(list)),
                        true});
        shapeRows = 4;
    }
    rows.push_back({kLabelSearchAll, new PopupGlobalSearchIME(), true});
    rows.push_back({kLabelRefreshRoms, newRefreshRomsWork(), true});
    PopupShape shape = popupShapeFor(shapeRows);
    pushListPopup(kLabelSearchAll, shape.background, buildPopupMenu(rows, shape.y, shape.height));
}
