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
    list->mItemHeight = (582 - 4 * list->mYSpaceInList) / kListRows;
    list->mShowRowNumber = false;
    list->mShowPreview = false;
}

void setKeyboardText(ImeWidget *keyboard, const std::string &text)
{
    const size_t n = text.size() < static_cast<size_t>(ImeWidget::kMaxTextLength) ? text.size()
                                                                                    : ImeWidget::kMaxTextLength;
    memcpy(keyboard->mText, text.data(), n);
    keyboard->mText[n] = '\0';
    keyboard->mTextLen = static_cast<int>(n);
}

// MENU on a loaded game row: "Open" (the row's own action) and "Add To
// Favorites", pushed at once over the search window.
void openRowMenu(TextMenuDrawer *list, int kind)
{
    auto *item = static_cast<TextMenuItemProvider *>(list->getItemByIndex(list->mCurrPos));
    Action *action = item ? item->getAction() : nullptr;
    if (!action || !action->showmenu())
        return;
    std::vector<PopupRow> rows = {
        {kOpen, action, false},
        {kAddToFavorites, new AddFavoriteAction(kind, static_cast<TextMenuItem *>(item)), true},
    };
    pushListPopup(kRowMenuTitle, "skin/bg-menu-03.png", buildPopupMenu(rows, 300, 120));
}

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

int SingleDBSearchRefreshAction::dowork(void *text)
{
    oprintf("imeinput %p is %s\n", static_cast<void *>(this), static_cast<const char *>(text));
    if (mList)
        mList->search(static_cast<const char *>(text));
    return -1;
}

SingleDBSearchWindow::SingleDBSearchWindow(int title, int type, const char *keyPrefix, EmuItem *emu,
                                           const std::string &search)
    : OrvanisWindow(title, type), mKeyboard(new ImeWidget(searchImeResource(), nullptr, kTitle, true, false)),
      mKeyboardBg(LoadOrvaniSurface(theme(), "skin/search-keyboard-bg.png")), mEmu(emu),
      mName(keyPrefix ? keyPrefix : "")
{
    buildList(keyPrefix);
    if (!search.empty()) {
        setKeyboardText(mKeyboard, search);
        mList->search(search.c_str());
    }
}

SingleDBSearchWindow::~SingleDBSearchWindow()
{
    delete mKeyboard;
    delete mKeyboardBg;
    delete mList;
    delete mRefresh;
}

void SingleDBSearchWindow::buildList(const char *keyPrefix)
{
    delete mList;
    delete mRefresh;
    mList = new DBCachedTextMenu(keyPrefix ? keyPrefix : "", mEmu, WINDOW_TYPE_SINGLE_DB_SEARCH, "",
                                 "skin/list-item-2line-short-bg-f.png", "skin/list-item-2line-short-bg-n.png");
    placeResults(mList);
    mRefresh = new SingleDBSearchRefreshAction(mList);
    mKeyboard->mAction = mRefresh;
    setFocus(mKeyboardFocused);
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
    if (access(path.c_str(), F_OK) == 0)
        mList->prepareDB(path.c_str(), name.c_str(), "");
    // Nothing is listed before the first search.
    mList->setRowCount(0);
    mBgImage = mEmu->background;
    mBgColour = mEmu->themecolor;
    mBgEffect = mEmu->effectsh;
}

void SingleDBSearchWindow::setFocus(bool keyboard)
{
    mKeyboardFocused = keyboard;
    mKeyboard->mActive = keyboard;
    mList->mFocused = !keyboard;
}

int SingleDBSearchWindow::eventHandling()
{
    return handleCode(wait_event(nullptr));
}

int SingleDBSearchWindow::handleCode(int code)
{
    if (mKeyboardFocused) {
        int result = mKeyboard->handleKey(code);
        if (result == CODE_LIST_LEFT_EDGE || result == CODE_LIST_RIGHT_EDGE)
            setFocus(false);
        return result;
    }
    int result = mList->handleListCode(code);
    if (result == CODE_LIST_LEFT_EDGE || result == CODE_LIST_RIGHT_EDGE)
        setFocus(true);
    else if (result == CODE_MENU)
        openRowMenu(mList, kKindEmuGame);
    return result;
}

int SingleDBSearchWindow::draw()
{
    const std::string title = mName + " " + getLangStr(kTitle);
    draw_back(title.c_str(), mType, mBgImage, mBgColour, mBgEffect);
    if (mKeyboardBg) {
        SDL_Rect at{10, 80, 0, 0};
        mKeyboardBg->render(nullptr, &at, true);
    }
    mList->draw();
    mKeyboard->draw();
    return 0;
}

void SingleDBSearchWindow::refresh()
{
    mList->refresh();
}

void SingleDBSearchWindow::saveState(cJSON *obj)
{
    cJSON_AddNumberToObject(obj, "currpos", mList->mCurrPos);
    cJSON_AddNumberToObject(obj, "pagestart", mList->mPageStart);
    cJSON_AddNumberToObject(obj, "pageend", mList->mPageEnd);
    cJSON_AddStringToObject(obj, "searchstr", mList->mSearchStr.c_str());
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
    if (launch)
        mEmu = cJSON_IsString(launch) ? findEmuByLaunch(launch->valuestring) : nullptr;
    if (mEmu) {
        buildList(mName.c_str());
        const cJSON *search = jsonGetItem(obj, "searchstr");
        if (cJSON_IsString(search)) {
            setKeyboardText(mKeyboard, search->valuestring);
            mList->search(search->valuestring);
        }
        bool ok = true;
        int pos = readInt(obj, "currpos", &ok);
        int first = readInt(obj, "pagestart", &ok);
        int last = readInt(obj, "pageend", &ok);
        if (ok)
            mList->restorePos(pos, first, last);
    }
    const cJSON *background = jsonGetItem(obj, "bgstr");
    if (cJSON_IsString(background))
        mBgImage = background->valuestring;
}

int MultiDBSearchRefreshAction::dowork(void *text)
{
    oprintf("imeinput %p is %s\n", static_cast<void *>(this), static_cast<const char *>(text));
    if (mList)
        mList->researchFor(text ? static_cast<const char *>(text) : "");
    return -1;
}

MultipleDBSearchWindow::MultipleDBSearchWindow()
    : OrvanisWindow(kTitle, WINDOW_TYPE_MULTI_DB_SEARCH), mList(new MultiDBCachedTextMenu("")),
      mRefresh(new MultiDBSearchRefreshAction(mList)),
      mKeyboard(new ImeWidget(searchImeResource(), mRefresh, kTitle, true, false)),
      mKeyboardBg(LoadOrvaniSurface(theme(), "skin/search-keyboard-bg.png"))
{
    setFocus(true);
}

MultipleDBSearchWindow::~MultipleDBSearchWindow()
{
    delete mKeyboard;
    delete mKeyboardBg;
    delete mList;
    delete mRefresh;
}

void MultipleDBSearchWindow::setFocus(bool keyboard)
{
    mKeyboardFocused = keyboard;
    mKeyboard->mActive = keyboard;
    mList->mFocused = !keyboard;
}

int MultipleDBSearchWindow::eventHandling()
{
    return handleCode(wait_event(nullptr));
}

int MultipleDBSearchWindow::handleCode(int code)
{
    if (mKeyboardFocused) {
        int result = mKeyboard->handleKey(code);
        if (result == CODE_LIST_LEFT_EDGE || result == CODE_LIST_RIGHT_EDGE)
            setFocus(false);
        return result;
    }
    // The shared list keys with this list's own moves, which queue the page
    // jobs of every segment the rows touch.
    int result = mList->handleCode(code);
    if (result == CODE_LIST_LEFT_EDGE || result == CODE_LIST_RIGHT_EDGE) {
        setFocus(true);
    } else if (result == CODE_MENU) {
        auto *item = static_cast<TextMenuItemProvider *>(mList->getItemByIndex(mList->mCurrPos));
        if (item && item->getAction())
            openRowMenu(mList, item->getAction()->mWinType);
    }
    return result;
}

int MultipleDBSearchWindow::draw()
{
    draw_back(getLangStr(kTitle), WINDOW_TYPE_MULTI_DB_SEARCH, "", "", "");
    if (mKeyboardBg) {
        SDL_Rect at{10, 80, 0, 0};
        mKeyboardBg->render(nullptr, &at, true);
    }
    mList->draw();
    mKeyboard->draw();
    return 0;
}

void MultipleDBSearchWindow::refresh()
{
    mList->refresh();
}

void MultipleDBSearchWindow::saveState(cJSON *obj)
{
    cJSON_AddNumberToObject(obj, "currpos", mList->mCurrPos);
    cJSON_AddNumberToObject(obj, "pagestart", mList->mPageStart);
    cJSON_AddNumberToObject(obj, "pageend", mList->mPageEnd);
    cJSON_AddStringToObject(obj, "searchstr", mList->mSearchStr.c_str());
}

void MultipleDBSearchWindow::restoreState(cJSON *obj)
{
    const cJSON *search = jsonGetItem(obj, "searchstr");
    if (cJSON_IsString(search)) {
        setKeyboardText(mKeyboard, search->valuestring);
        mList->researchFor(search->valuestring);
    }
    bool ok = true;
    int pos = readInt(obj, "currpos", &ok);
    int first = readInt(obj, "pagestart", &ok);
    int last = readInt(obj, "pageend", &ok);
    if (ok)
        mList->restorePos(pos, first, last);
}

int PopupSearchIME::dowork(void *)
{
    auto *window = new SingleDBSearchWindow(SingleDBSearchWindow::kTitle, WINDOW_TYPE_SINGLE_DB_SEARCH,
                                            mEmu ? mEmu->label.c_str() : "", mEmu, "");
    clearPopupList();
    gPopupList.push_back(window);
    return CODE_CLOSE;
}

int PopupGlobalSearchIME::dowork(void *)
{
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
    if (!gWinList) {
        delete window;
        return;
    }
    gWinList->push_back(window);
}

ListMenu *SingleDBSearchWindow::shownList()
{
    return mList;
}

ListMenu *MultipleDBSearchWindow::shownList()
{
    return mList;
}
