/*
 * Runs a list page through its life: restoreState may first fill in the saved position, emulator
 * and sub-folder, init then builds one list for the window type, and eventHandling passes input to
 * that list until quit deletes it. Window types with no case in buildList get their list from the
 * page registry, which may yield none, so the other methods check mList before using it. ROM lists
 * and the emulator grid share the catalogue's EmuItem objects through borrowed pointers. Saved
 * state therefore names an emulator by its launch script and looks it up again on restore.
 */
#include "deskui/app/menu_window.h"

#include "common/file_helpers.h"
#include "common/localized_json.h"
#include "common/logger.h"
#include "common/settings_store.h"
#include "deskui/app/tab_icon_lists.h"
#include "deskui/library/file_browser_menu.h"
#include "deskui/library/game_detail_window.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/launchers.h"
#include "deskui/library/model/library_job.h"
#include "deskui/library/model/rom_win_idx.h"
#include "deskui/library/model/sdcard_layout.h"
#include "deskui/library/scanning_screen.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/icon_menu_item.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/list_page_registry.h"
#include "deskui/shell/list_popup.h"
#include "deskui/shell/status_bar.h"
#include "deskui/shell/theme.h"
#include "deskui/shell/window_registry.h"

namespace {
constexpr int kSurfaceCacheCapacity = 100;
// A title id with this value counts as no title, so titleText falls back to mTitleText.
constexpr int kNoTitle = 214;
constexpr int kSearchLabel = 134;
constexpr int kScanningLabel = 120;

const char *currentTheme()
{
    return gThemePath ? gThemePath : "../res/";
}

// The emulator whose launch script is the saved one, in the Games list
// first, then among the best-of emulators.
EmuItem *emulatorLaunching(const char *launch)
{
    // Entries without a launch script are skipped, so an empty saved string matches nothing. The
    // returned pointer is borrowed from the list and is valid only while the list keeps that
    // entry.
    for (EmuList *list : {&gEmuList, &gBestEmuList})
        for (auto &emu : *list)
            if (!emu->launch.empty() && emu->launch == launch)
                return emu.get();
    return nullptr;
}
} // namespace

MenuWindow::MenuWindow(const char *title, int type, void *data)
    : OrvanisWindow(-1, type), mData(data), mTitleText(title ? title : ""),
      mMenuStyle(GetKeyShm(&gShmInfo, SLOT_MENU_STYLE_L2)), mSurfaceCache(release_surface, kSurfaceCacheCapacity),
      mThemePath(currentTheme())
{
}

MenuWindow::MenuWindow(int titleId, int type, void *data)
    : OrvanisWindow(titleId, type), mData(data), mMenuStyle(GetKeyShm(&gShmInfo, SLOT_MENU_STYLE_L2)),
      mSurfaceCache(release_surface, kSurfaceCacheCapacity), mThemePath(currentTheme())
{
}

MenuWindow::~MenuWindow()
{
    delete mList;
    mList = nullptr;
    mSurfaceCache.clear();
}

void MenuWindow::init()
{
    // A second call while the list exists changes nothing. After quit has cleared mList, init
    // builds a new one.
    if (mList)
        return;
    buildList();
    // The zone picker opens on the zone in use, not on a saved row.
    if (mList && mType != MENU_TYPE_ROM_LIST && mType != MENU_TYPE_ZONE_PICKER)
        mList->restorePos(mSavedPos, mSavedPageStart, mSavedPageEnd);
}

void MenuWindow::buildList()
{
    if (mType != MENU_TYPE_ROM_LIST && mType != MENU_TYPE_STORE_LIST)
        oprintf("createMenu %d, %s, %s\n", mType, mPPath.c_str(), mSearchStr.c_str());
    switch (mType) {
    case MENU_TYPE_EMU_GRID:
        buildEmuGrid();
        break;
    case MENU_TYPE_ROM_LIST:
        buildRomList();
        break;
    case MENU_TYPE_FILE_BROWSER:
        buildFileBrowser();
        break;
    case MENU_TYPE_ZONE_PICKER: {
        auto *browser = new FileBrowserMenu("/usr/share/zoneinfo");
        browser->loadRoot();
        // The root has to be loaded first, since openAt moves within an already loaded tree to the
        // zone in use.
        browser->openAt(getTimeZone());
        browser->mListRect = {10, 80, 1260, 580};
        mList = browser;
        break;
    }
    // The pages of the other layers (settings, network, store, tests,
    // the language and theme choosers) come from their registrations; a
    // type without one shows its frame and leaves on the back button.
    default:
        // Both an unregistered type and a registered page without a build function leave mList
        // null.
        if (const ListPage *page = findListPage(mType))
            mList = page->build ? page->build(pageContext()) : nullptr;
        break;
    }
}

void MenuWindow::buildFileBrowser()
{
    auto *browser = new FileBrowserMenu(sdcardOfOtherPlatform() ? "/mnt/P2EXT" : "/mnt/");
    LibraryJob job;
    // When the job starts, its thread fills the browser while this thread draws the progress
    // screen. If it can't start, the root is loaded here instead, so the page still gets its
    // content.
    if (job.start("rombrowser", prepare_file_browser_thread, browser) == 0) {
        draw_back(titleText().c_str(), mType, mBackground, mThemeColour, mLedEffect);
        drawprogress(getLangStr(kScanningLabel), {610, 360, 70, 10}, {540, 390, 200, 40}, true, libraryBusyCounters());
        // The browser is handed to mList only after this wait, so the window doesn't use it while
        // the worker may still be filling it.
        job.wait();
    } else {
        browser->loadRoot();
    }
    mList = browser;
}

void MenuWindow::buildEmuGrid()
{
    int style = GetKeyShm(&gShmInfo, SLOT_MENU_STYLE_L1);
    IconMenu *grid;
    // Any style other than the strip takes the 2 x 4 layout here, the small grid style included.
    if (style != kMenuStyleStrip) {
        grid = new IconMenu(2, 4);
        applyLargeGridGeometry(grid);
    } else {
        grid = new IconMenu(1, 5);
    }
    oprintf("game %d\n", static_cast<int>(gEmuList.size()));
    int index = 0;
    for (auto &entry : gEmuList) {
        EmuItem *emu = entry.get();
        // An emulator's own icon comes first; without one, the grid uses a plain cell background
        // and the strip leaves the cover null.
        const char *cover = nullptr;
        if (!emu->icon.empty())
            cover = emu->icon.c_str();
        else if (style != kMenuStyleStrip)
            cover = "skin/grid-item-bg-n.png";
        if (style != kMenuStyleStrip)
            oprintf("game %d, icon %s\n", index, emu->icontop.c_str());
        // The cell keeps the EmuItem as its data without owning it. openListWindowOfCell later
        // passes that pointer and the cell's kind on as the new window's data and type.
        grid->insertItem(new IconMenuItem(emu->label.c_str(), nullptr, emu->icontop.c_str(), emu->icontop.c_str(),
                                          cover, main_nav_bg2, main_nav_nbg2, nullptr, kKindEmuGame, emu, false,
                                          emu->background, "", ""));
        ++index;
    }
    mList = grid;
}

void MenuWindow::refresh()
{
    if (mList)
        mList->refresh();
    // This compares the path text, not the pointer, so the cached surfaces are dropped only when
    // the theme path really differs.
    if (mThemePath != currentTheme()) {
        mSurfaceCache.clear();
        mThemePath = currentTheme();
    }
}

std::string MenuWindow::titleText() const
{
    // A search takes precedence over every other title: with "abc" the bar shows the search label
    // followed by ":abc".
    if (!mSearchStr.empty())
        return std::string(getLangStr(kSearchLabel)) + ":" + mSearchStr;
    const char *label = mTitle == kNoTitle ? nullptr : getLangStr(mTitle);
    if (!label || !*label)
        return mTitleText.empty() ? "ORVANI" : mTitleText;
    std::string text = label;
    // Labels may be broken over two lines for icon cells, while the top bar has one: "A\nB"
    // becomes "A B".
    size_t lineBreak = text.find('\n');
    if (lineBreak != std::string::npos)
        text[lineBreak] = ' ';
    return text;
}

int MenuWindow::draw()
{
    std::string title = titleText();
    draw_back(title.c_str(), mType, mBackground, mThemeColour, mLedEffect);
    if (mList)
        mList->draw();
    return 0;
}

std::string MenuWindow::positionKey() const
{
    // The cast holds only for a ROM list, so callers check the window type first.
    const EmuItem *emu = static_cast<const EmuItem *>(mData);
    if (!emu)
        return std::string();
    // Each sub-folder gets its own position: "/roms/X" with mPPath "sub" gives "/roms/X/sub".
    return mPPath.empty() ? emu->rompath : emu->rompath + "/" + mPPath;
}

void MenuWindow::quit()
{
    // The position is read before the list is deleted. Search results are left out, because their
    // row numbers don't fit the full list stored under the same key.
    if (mType == MENU_TYPE_ROM_LIST && mData && mList && mList->mSearchStr.empty())
        add2SubWinIdx(positionKey(), mList->mCurrPos, mList->mPageStart, mList->mPageEnd);
    delete mList;
    mList = nullptr;
}

int MenuWindow::eventHandling()
{
    // With no list to take input, the window waits for events itself, and only a back code has an
    // effect.
    if (!mList) {
        int code = wait_event(nullptr);
        if (isBackCode(code))
            return CODE_BACK;
        return -1;
    }
    int code = mList->eventHandling();
    if (code == CODE_MENU) {
        openContextMenu();
        return CODE_MENU;
    }
    // Only a text list's rows carry the actions that have detail pages.
    if (code == CODE_LIST_RIGHT_EDGE && mType == MENU_TYPE_ROM_LIST)
        showCursorDetail(mList);
    return code;
}

void MenuWindow::saveState(cJSON *obj)
{
    // Without a list, the values from the last restore are written back, so saving a window that
    // was never built doesn't lose its position.
    if (mList) {
        cJSON_AddNumberToObject(obj, "currpos", mList->mCurrPos);
        cJSON_AddNumberToObject(obj, "pagestart", mList->mPageStart);
        cJSON_AddNumberToObject(obj, "pageend", mList->mPageEnd);
    } else {
        cJSON_AddNumberToObject(obj, "currpos", mSavedPos);
        cJSON_AddNumberToObject(obj, "pagestart", mSavedPageStart);
        cJSON_AddNumberToObject(obj, "pageend", mSavedPageEnd);
    }
    // A pointer means nothing in the next run, so the launch script stands for the emulator.
    if (mType == MENU_TYPE_ROM_LIST && mData)
        cJSON_AddStringToObject(obj, "emulaunch", static_cast<EmuItem *>(mData)->launch.c_str());
    if (!mPPath.empty() && mType != MENU_TYPE_STORE_LIST)
        cJSON_AddStringToObject(obj, "ppath", mPPath.c_str());
    if (mList && !mList->mSearchStr.empty())
        cJSON_AddStringToObject(obj, "searchstr", mList->mSearchStr.c_str());
    // A store list names its category, which it finds again in the index.
    if (mType == MENU_TYPE_STORE_LIST && !mPPath.empty())
        cJSON_AddStringToObject(obj, "listpkg", mPPath.c_str());
}

void MenuWindow::restoreState(cJSON *obj)
{
    const cJSON *pos = jsonGetItem(obj, "currpos");
    const cJSON *start = jsonGetItem(obj, "pagestart");
    const cJSON *end = jsonGetItem(obj, "pageend");
    // The three numbers are taken together or not at all, as a row without its matching page
    // bounds would be inconsistent.
    if (cJSON_IsNumber(pos) && cJSON_IsNumber(start) && cJSON_IsNumber(end)) {
        mSavedPos = pos->valueint;
        mSavedPageStart = start->valueint;
        mSavedPageEnd = end->valueint;
    }
    const cJSON *launch = jsonGetItem(obj, "emulaunch");
    if (launch) {
        // Once the key is present, the old pointer is dropped even if no emulator matches; without
        // the key, mData stays as constructed.
        mData = nullptr;
        if (cJSON_IsString(launch)) {
            if (EmuItem *emu = emulatorLaunching(launch->valuestring)) {
                mData = emu;
                mBackground = emu->background;
                mThemeColour = emu->themecolor;
                mLedEffect = emu->effectsh;
            }
        }
    }
    const cJSON *ppath = jsonGetItem(obj, "ppath");
    // The saved sub-folder is joined to the ROM folder: only a path that
    // stays below it is taken.
    if (cJSON_IsString(ppath) && isSafeRelativePath(ppath->valuestring)) {
        mPPath = ppath->valuestring;
        mTitleText = mPPath;
    }
    const cJSON *search = jsonGetItem(obj, "searchstr");
    if (cJSON_IsString(search))
        mSearchStr = search->valuestring;
    const cJSON *category = jsonGetItem(obj, "listpkg");
    // For a store list, the category replaces any path taken from "ppath" above.
    if (mType == MENU_TYPE_STORE_LIST && cJSON_IsString(category)) {
        mPPath = category->valuestring;
        mTitleText.clear();
    }
}

int openListWindowOfCell(IconMenuItem *item)
{
    if (!item || !gWinList)
        return -1;
    WindowRequest request;
    request.type = item->mKind;
    request.titleId = item->mTitleId;
    // An id of 0 or more decides the title and the text stays empty; a negative id, such as -1,
    // uses the cell's own text.
    request.titleText = item->mTitleId >= 0 ? std::string() : item->mTitle;
    request.data = item->mData;
    request.background = item->mBackground;
    request.themeColour = item->mThemeColour;
    request.ledEffect = item->mLedEffect;
    return openWindow(request);
}

ListPageContext MenuWindow::pageContext()
{
    ListPageContext page;
    page.type = mType;
    page.data = mData;
    page.path = mPPath;
    // The builder gets the window before its list is stored: when called from init, mList is still
    // null during the build.
    page.window = this;
    return page;
}
