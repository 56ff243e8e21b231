/*
 * Pairs an on-screen keyboard with a result list and routes each input code to whichever of the
 * two has the focus. A code passes from eventHandling through handleCode to the keyboard or to
 * listCode, and an edge result moves the focus across. The keyboard reaches the list through the
 * refresh action, which holds a bare pointer to it, so setList replaces list and action together.
 * Text and position are saved as JSON, and restoring repeats the search. The actions at the end
 * put a new window on the popup list or the window stack.
 */
#include "deskui/library/search_windows.h"
#include "deskui/library/favourite_actions.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/item_lookup.h"
#include "deskui/library/model/launchers.h"
#include "deskui/library/model/library_job.h"
#include "deskui/library/model/rom_cache_db.h"
#include "deskui/library/model/rom_database.h"
#include "deskui/library/model/scan_progress.h"
#include "deskui/library/scanning_screen.h"

#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/list_popup.h"
#include "deskui/shell/status_bar.h"
#include "deskui/shell/text_menu_item.h"
#include "deskui/shell/theme.h"

#include "common/localized_json.h"
#include "common/logger.h"

#include <cstring>
#include <unistd.h>

namespace {
constexpr int kScanningLabel = 120;
constexpr int kOpen = 51;
constexpr int kAddToFavorites = 55;
constexpr int kRowMenuTitle = 1;
constexpr int kListRows = 5;

const char *theme()
{
    return gThemePath ? gThemePath : "../res/";
}

// The result lists lie right of the keyboard, five rows a page.
void placeResults(TextMenuDrawer *list)
{
    list->mListRect = {580, 80, 700, 582};
    list->mRowsPerPage = kListRows;
    // Five rows have four gaps between them, so the gaps come off the height before it is divided.
    // With a gap of 3 pixels a row would be (582 - 12) / 5 = 114 high.
    list->mItemHeight = (582 - 4 * list->mYSpaceInList) / kListRows;
    list->mShowRowNumber = false;
    list->mShowPreview = false;
}

// Writes the text straight into the keyboard's buffer, cut to kMaxTextLength bytes, which
// therefore needs one byte more for the terminator. It does not run the keyboard's action, so
// callers start the search themselves.
void setKeyboardText(ImeWidget *keyboard, const std::string &text)
{
    const size_t n = text.size() < static_cast<size_t>(ImeWidget::kMaxTextLength) ? text.size()
                                                                                    : ImeWidget::kMaxTextLength;
    memcpy(keyboard->mText, text.data(), n);
    keyboard->mText[n] = '\0';
    keyboard->mTextLen = static_cast<int>(n);
}

// Clears *ok on a missing or non-numeric field but never sets it, so a caller can set it once,
// read several fields and test it at the end.
int readInt(cJSON *obj, const char *name, bool *ok)
{
    const cJSON *item = jsonGetItem(obj, name);
    if (!cJSON_IsNumber(item)) {
        *ok = false;
        return 0;
    }
    return item->valueint;
}

// Builds the missing databases on a "rombrowser" thread under the scanning
// screen.
void checkDatabases()
{
    LibraryJob job;
    // If the thread cannot be started the scanning screen is skipped, and the callers still open
    // their window with the databases that exist.
    if (job.start("rombrowser", check_emu_dbs_thread, nullptr) != 0)
        return;
    draw_back(getLangStr(MultipleDBSearchWindow::kTitle), WINDOW_TYPE_MULTI_DB_SEARCH, "", "", "");
    drawprogress(getLangStr(kScanningLabel), {610, 360, 70, 10}, {540, 390, 200, 40}, true, libraryBusyCounters());
    job.wait();
}
} // namespace

ImeResource searchImeResource()
{
    return ImeResource{"skin/bg-search-input.png",
                       "skin/bg-button-01-selected.png",
                       "skin/bg-button-01-unselect.png",
                       "skin/bg-button-02-selected.png",
                       "skin/bg-button-02-unselect.png",
                       "skin/ic-abc.png",
                       "skin/ic-symbol.png",
                       "skin/ic-delete.png",
                       "skin/button-tips-L.png",
                       "skin/button-tips-R.png",
                       "skin/button-tips-X.png",
                       "skin/button-tips-Y.png",
                       "skin/ic-OK.png",
                       "skin/ic-space.png",
                       "skin/button-tips-START.png",
                       "skin/ic-shift.png",
                       "skin/ic-shift-active.png",
                       0,
                       19,
                       100,
                       2,
                       2,
                       428,
                       0,
                       31,
                       110,
                       518,
                       498};
}

// The list is still null after this constructor, while drawing, focus changes and key handling use
// it unchecked. A derived constructor must therefore call setList before the window is used.
template <class List>
SearchWindow<List>::SearchWindow(int title, int type, int keyboardTitle)
    : OrvanisWindow(title, type), mKeyboard(new ImeWidget(searchImeResource(), nullptr, keyboardTitle, true, false)),
      mKeyboardBg(LoadOrvaniSurface(theme(), "skin/search-keyboard-bg.png"))
{
}

template <class List> SearchWindow<List>::~SearchWindow()
{
    delete mKeyboard;
    delete mKeyboardBg;
    delete mList;
    delete mRefresh;
}

// The old pair is deleted before the new one is stored, so the arguments must be new objects and
// no one may keep a pointer to the old list. On the first call both old pointers are null, which
// delete accepts.
template <class List> void SearchWindow<List>::setList(List *list, Action *refresh)
{
    delete mList;
    delete mRefresh;
    mList = list;
    mRefresh = refresh;
    // Without this the keyboard would go on calling the action deleted above.
    mKeyboard->mAction = refresh;
    // A new list does not know who has the focus, so the current state is applied to it again.
    setFocus(mKeyboardFocused);
}

// Keeps the three flags in step, so that keyboard and list are never both active. The list must be
// set already.
template <class List> void SearchWindow<List>::setFocus(bool keyboard)
{
    mKeyboardFocused = keyboard;
    mKeyboard->mActive = keyboard;
    mList->mFocused = !keyboard;
}

template <class List> int SearchWindow<List>::eventHandling()
{
    return handleCode(wait_event(nullptr));
}

// There are only two panes, so leaving either one by its left or right edge leads to the other.
// The result is returned unchanged, edge codes included. The row menu opens only from the list's
// branch, never while the keyboard has the focus.
template <class List> int SearchWindow<List>::handleCode(int code)
{
    if (mKeyboardFocused) {
        int result = mKeyboard->handleKey(code);
        if (result == CODE_LIST_LEFT_EDGE || result == CODE_LIST_RIGHT_EDGE)
            setFocus(false);
        return result;
    }
    int result = listCode(code);
    if (result == CODE_LIST_LEFT_EDGE || result == CODE_LIST_RIGHT_EDGE)
        setFocus(true);
    else if (result == CODE_MENU)
        openRowMenu();
    return result;
}

// MENU on a loaded game row: "Open" (the row's own action) and "Add To
// Favorites", pushed at once over the search window.
template <class List> void SearchWindow<List>::openRowMenu()
{
    // getItemByIndex returns a void pointer, so this cast holds only as long as the list hands out
    // exactly TextMenuItemProvider pointers.
    auto *item = static_cast<TextMenuItemProvider *>(mList->getItemByIndex(mList->mCurrPos));
    Action *action = item ? item->getAction() : nullptr;
    if (!action || !action->showmenu())
        return;
    // The first entry borrows the action that belongs to the row, the second gets one allocated
    // for this popup. The last field differs accordingly.
    std::vector<PopupRow> rows = {
        {kOpen, action, false},
        {kAddToFavorites, new AddFavoriteAction(favouriteKind(*action), static_cast<TextMenuItem *>(item)), true},
    };
    pushListPopup(kRowMenuTitle, "skin/bg-menu-03.png", buildPopupMenu(rows, 300, 120));
}

// The order is the stacking order: what is drawn later covers what was drawn before, so the
// backgrounds come first.
template <class List> int SearchWindow<List>::draw()
{
    draw_back(titleText().c_str(), mType, mBgImage, mBgColour, mBgEffect);
    if (mKeyboardBg) {
        SDL_Rect at{10, 80, 0, 0};
        mKeyboardBg->render(nullptr, &at, true);
    }
    mList->draw();
    mKeyboard->draw();
    return 0;
}

template <class List> void SearchWindow<List>::refresh()
{
    mList->refresh();
}

// The text comes from the list, not from the keyboard, so what is saved is the search that the
// saved positions belong to. The names must match those read in restoreSearch.
template <class List> void SearchWindow<List>::saveState(cJSON *obj)
{
    cJSON_AddNumberToObject(obj, "currpos", mList->mCurrPos);
    cJSON_AddNumberToObject(obj, "pagestart", mList->mPageStart);
    cJSON_AddNumberToObject(obj, "pageend", mList->mPageEnd);
    cJSON_AddStringToObject(obj, "searchstr", mList->mSearchStr.c_str());
}

template <class List> void SearchWindow<List>::restoreState(cJSON *obj)
{
    restoreSearch(obj);
}

template <class List> void SearchWindow<List>::restoreSearch(cJSON *obj)
{
    const cJSON *search = jsonGetItem(obj, "searchstr");
    if (cJSON_IsString(search)) {
        // Filling the keyboard starts no search, hence the separate call. It has to come before
        // the positions are restored, because they refer to rows of the result.
        setKeyboardText(mKeyboard, search->valuestring);
        searchList(search->valuestring);
    }
    // One flag covers all three fields: with "currpos" 7 and "pagestart" 5 but no "pageend", none
    // of them is applied and the list keeps the position the search gave it.
    bool ok = true;
    int pos = readInt(obj, "currpos", &ok);
    int first = readInt(obj, "pagestart", &ok);
    int last = readInt(obj, "pageend", &ok);
    if (ok)
        mList->restorePos(pos, first, last);
}

// The member functions are defined here and not in the header, so other source files can link only
// against these two instantiations. A window with another list type needs its own line.
template class SearchWindow<DBCachedTextMenu>;
template class SearchWindow<MultiDBCachedTextMenu>;

int SingleDBSearchRefreshAction::dowork(void *text)
{
    oprintf("imeinput %p is %s\n", static_cast<void *>(this), static_cast<const char *>(text));
    if (mList)
        mList->search(static_cast<const char *>(text));
    return -1;
}

SingleDBSearchWindow::SingleDBSearchWindow(int title, int type, const char *keyPrefix, EmuItem *emu,
                                           const std::string &search)
    : SearchWindow(title, type, kTitle), mEmu(emu), mName(keyPrefix ? keyPrefix : "")
{
    buildList(keyPrefix);
    if (!search.empty()) {
        setKeyboardText(keyboard(), search);
        list()->search(search.c_str());
    }
}

// Also called by restoreState, when the emulator may have changed. setList must come before
// prepareList, which reaches the new list through list().
void SingleDBSearchWindow::buildList(const char *keyPrefix)
{
    auto *results = new DBCachedTextMenu(keyPrefix ? keyPrefix : "", mEmu, WINDOW_TYPE_SINGLE_DB_SEARCH, "",
                                         "skin/list-item-2line-short-bg-f.png", "skin/list-item-2line-short-bg-n.png");
    placeResults(results);
    setList(results, new SingleDBSearchRefreshAction(results));
    prepareList();
}

void SingleDBSearchWindow::prepareList()
{
    if (!mEmu)
        return;
    // The file and table the builder made, named as every other reader
    // names them (also for a ROM folder that ends in "/").
    const std::string name = romCacheName(mEmu->rompath);
    const std::string path = romCacheDbPath(*mEmu);
    // A missing database is not made here: an empty file would later pass
    // for a built one. The list then stays empty.
    if (access(path.c_str(), F_OK) == 0) {
        list()->prepareDB(path.c_str(), name.c_str(), "");
        // The first search's page reads them otherwise.
        std::string language = getSystemLanguage();
        mInitialsAhead.start({{path, romTableIdentifier(name),
                               romSortKeyColumn(*mEmu, language.empty() ? "en.lang" : language)}});
    }
    // Nothing is listed before the first search.
    list()->setRowCount(0);
    mBgImage = mEmu->background;
    mBgColour = mEmu->themecolor;
    mBgEffect = mEmu->effectsh;
}

std::string SingleDBSearchWindow::titleText() const
{
    return mName + " " + getLangStr(kTitle);
}

int SingleDBSearchWindow::listCode(int code)
{
    return list()->handleListCode(code);
}

void SingleDBSearchWindow::searchList(const char *text)
{
    list()->search(text);
}

// All rows come from the one emulator, so the kind is fixed and the row's action is not consulted.
int SingleDBSearchWindow::favouriteKind(const Action &) const
{
    return kKindEmuGame;
}

// The emulator is saved by its launch string, since a pointer would mean nothing after a restart.
// Without an emulator the field is left out.
void SingleDBSearchWindow::saveState(cJSON *obj)
{
    SearchWindow::saveState(obj);
    cJSON_AddStringToObject(obj, "bgstr", mBgImage.c_str());
    cJSON_AddStringToObject(obj, "namestr", mName.c_str());
    if (mEmu)
        cJSON_AddStringToObject(obj, "emulaunch", mEmu->launch.c_str());
}

void SingleDBSearchWindow::restoreState(cJSON *obj)
{
    const cJSON *name = jsonGetItem(obj, "namestr");
    if (cJSON_IsString(name))
        mName = name->valuestring;
    const cJSON *launch = jsonGetItem(obj, "emulaunch");
    // Three cases: a missing field keeps the emulator given to the constructor, a string is looked
    // up in the catalogue, and a value of another type leaves no emulator.
    if (launch)
        mEmu = cJSON_IsString(launch) ? findEmuByLaunch(launch->valuestring) : nullptr;
    // Without an emulator the constructor's list stays, and neither text nor position is restored.
    if (mEmu) {
        buildList(mName.c_str());
        restoreSearch(obj);
    }
    // Has to follow buildList, because prepareList overwrites the background with the emulator's
    // own.
    const cJSON *background = jsonGetItem(obj, "bgstr");
    if (cJSON_IsString(background))
        mBgImage = background->valuestring;
}

int MultiDBSearchRefreshAction::dowork(void *text)
{
    oprintf("imeinput %p is %s\n", static_cast<void *>(this), static_cast<const char *>(text));
    // A null text counts as an empty search.
    if (mList)
        mList->researchFor(text ? static_cast<const char *>(text) : "");
    return -1;
}

MultipleDBSearchWindow::MultipleDBSearchWindow() : SearchWindow(kTitle, WINDOW_TYPE_MULTI_DB_SEARCH, kTitle)
{
    auto *results = new MultiDBCachedTextMenu("");
    setList(results, new MultiDBSearchRefreshAction(results));
    results->readInitialsAhead();
}

std::string MultipleDBSearchWindow::titleText() const
{
    return getLangStr(kTitle);
}

// The shared list keys with this list's own moves, which queue the page
// jobs of every segment the rows touch.
int MultipleDBSearchWindow::listCode(int code)
{
    return list()->handleCode(code);
}

void MultipleDBSearchWindow::searchList(const char *text)
{
    list()->researchFor(text);
}

// A hit keeps the kind of the emulator list it came from.
int MultipleDBSearchWindow::favouriteKind(const Action &rowAction) const
{
    return rowAction.mWinType;
}

int PopupSearchIME::dowork(void *)
{
    // The window is built before the popups are cleared, and no member of this action is read
    // after that. The push comes last, or the new window would be cleared with the others.
    auto *window = new SingleDBSearchWindow(SingleDBSearchWindow::kTitle, WINDOW_TYPE_SINGLE_DB_SEARCH,
                                            mEmu ? mEmu->label.c_str() : "", mEmu, "");
    clearPopupList();
    gPopupList.push_back(window);
    return CODE_CLOSE;
}

int PopupGlobalSearchIME::dowork(void *)
{
    // Opening a search segment does not create a missing database, so an emulator without one
    // would give no hits. This blocks until the job has ended.
    checkDatabases();
    clearPopupList();
    gPopupList.push_back(new MultipleDBSearchWindow());
    return CODE_CLOSE;
}

void openGlobalSearch()
{
    checkDatabases();
    OrvanisWindow *window = new MultipleDBSearchWindow();
    window->init();
    // Without a window stack no one would take the window over, so it is deleted here.
    if (!gWinList) {
        delete window;
        return;
    }
    gWinList->push_back(window);
}
