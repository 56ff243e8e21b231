/*
 * Shows the enabled tabs as a sliding strip of five icons, with a search icon above that can take
 * the focus instead. loadImages builds the cells, the move methods change the cursor, and
 * drawStrip works out which cells are visible. The first visible cell equals the cursor position
 * minus its slot on the strip, so mCurrPos and mStripSlot must be changed together. Saving keeps
 * the position and page bounds, and restoreState works the slot out again from them.
 */
#include "deskui/shell/home_window.h"

#include "common/localized_json.h"
#include "common/settings_store.h"
#include "deskui/library/catalogue.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/status_bar.h"
#include "deskui/shell/text.h"
#include "deskui/shell/theme.h"

namespace {
constexpr int kCols = 5;
constexpr int kGridLeft = 80;
constexpr int kGridTop = 320;
constexpr int kCellW = 200;
constexpr int kCellH = 200;
constexpr int kGapX = 30;

// Describes one possible tab. enabled points at the live setting, so its value is read when the
// cells are built; null means the tab cannot be switched off.
struct TabIcon {
    int titleId;
    const int *enabled;
    const char *focusIcon;
    const char *normalIcon;
    bool (*hasContent)(); // null: shown whenever enabled
};

bool bestsExist()
{
    return !gBestEmuList.empty();
}

bool portsExist()
{
    return !gPortList.empty();
}

// In tab order, under the tab window's conditions.
const TabIcon kTabIcons[] = {
    {1, &gEnableFavoriteTab, "skin/nav-icon-favorites-f.png", "skin/nav-icon-favorites-n.png", nullptr},
    {18, &gEnableRecentPlayedTab, "skin/nav-icon-recent-f.png", "skin/nav-icon-recent-n.png", nullptr},
    {140, &gEnableBestsTab, "skin/nav-icon-best-f.png", "skin/nav-icon-best-n.png", bestsExist},
    {0, &gEnableRetroGameTab, "skin/nav-icon-games-f.png", "skin/nav-icon-games-n.png", nullptr},
    {196, &gEnablePortsTab, "skin/nav-icon-ports-f.png", "skin/nav-icon-ports-n.png", portsExist},
    {2, &gEnableAppsTab, "skin/nav-icon-app-f.png", "skin/nav-icon-app-n.png", nullptr},
    {118, &gEnableNetPlayTab, "skin/nav-icon-netplay-f.png", "skin/nav-icon-netplay-n.png", nullptr},
    {15, nullptr, "skin/nav-icon-settings-f.png", "skin/nav-icon-settings-n.png", nullptr},
};

// Exactly one of A and B confirms, depending on the swap setting; eventHandling treats the other
// as back.
bool confirmCode(int code)
{
    int swap = GetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP);
    return (code == CODE_A && swap == 0) || (code == CODE_B && swap != 0);
}

void renderCentred(OrvaniSurface *surface, int x, int y, int w, int h)
{
    if (!surface)
        return;
    SDL_Rect at = {x + (w - surface->getWidth()) / 2, y + (h - surface->getHeight()) / 2, 0, 0};
    surface->render(nullptr, &at, true);
}
} // namespace

HomeWindow::HomeWindow() : OrvanisWindow(kHomeWindowTitle, WINDOW_TYPE_HOME)
{
    loadImages();
    // With several tabs the first frame puts the cursor on the second cell, because drawStrip
    // takes its first position from this slot.
    if (mCells.size() > 1)
        mStripSlot = 1;
}

HomeWindow::~HomeWindow()
{
    freeImages();
}

// Appends to mCells, so a reload has to call freeImages first or the tabs would appear twice.
void HomeWindow::loadImages()
{
    mThemePath = gThemePath ? gThemePath : "../res/";
    for (const TabIcon &tab : kTabIcons) {
        if ((tab.enabled && !*tab.enabled) || (tab.hasContent && !tab.hasContent()))
            continue;
        mCells.push_back({tab.titleId, LoadOrvaniSurface(mThemePath.c_str(), tab.focusIcon),
                          LoadOrvaniSurface(mThemePath.c_str(), tab.normalIcon)});
    }
    mSearchIcon = LoadOrvaniSurface(mThemePath.c_str(), "skin/nav-search-n.png");
    mSearchIconFocused = LoadOrvaniSurface(mThemePath.c_str(), "skin/nav-search-f.png");
}

void HomeWindow::freeImages()
{
    for (Cell &cell : mCells) {
        delete cell.focusIcon;
        delete cell.normalIcon;
    }
    mCells.clear();
    delete mSearchIcon;
    delete mSearchIconFocused;
    mSearchIcon = mSearchIconFocused = nullptr;
}

void HomeWindow::refresh()
{
    // Compares the path text, so the images are loaded again only after a real theme change.
    if (gThemePath && mThemePath != gThemePath) {
        int cursor = mCurrPos;
        freeImages();
        loadImages();
        if (cursor < cellCount())
            mCurrPos = cursor;
    }
}

// The slot stops at 1 while cells remain on the left, so the previous cell stays visible and the
// strip slides instead. With 7 cells, going left from position 6 in slot 4 gives 5/3, 4/2, 3/1,
// 2/1, 1/1 and 0/0, and one more step wraps to 6/4.
void HomeWindow::moveLeft()
{
    int count = cellCount();
    if (count == 0)
        return;
    if (mCurrPos == 1) {
        mCurrPos = 0;
        mStripSlot = 0;
    } else if (mCurrPos >= 2) {
        --mCurrPos;
        if (mStripSlot > 1)
            --mStripSlot;
    } else {
        mCurrPos = count - 1;
        mStripSlot = count <= kCols ? count - 1 : kCols - 1;
    }
}

// Mirrors moveLeft: the slot stops at 3 until the last cell is reached. With 7 cells the steps
// from 0/0 are 1/1, 2/2, 3/3, 4/3, 5/3 and 6/4, then back to 0/0. The slot is set first because
// the tests need the old position.
void HomeWindow::moveRight()
{
    int count = cellCount();
    if (count == 0)
        return;
    if (mCurrPos < count - 2) {
        if (mStripSlot < kCols - 2)
            ++mStripSlot;
    } else if (mCurrPos == count - 2) {
        mStripSlot = count <= kCols ? count - 1 : kCols - 1;
    }
    if (mCurrPos + 1 < count) {
        ++mCurrPos;
    } else {
        mCurrPos = 0;
        mStripSlot = 0;
    }
}

int HomeWindow::eventHandling()
{
    int code = wait_event(nullptr);
    // While the search icon has the focus, Down is the one code acted on; the others are used up
    // here and reported as -1.
    if (!mGridFocused) {
        if (code == CODE_DOWN)
            mGridFocused = 1;
        // The search across all emulators starts here on confirm once the
        // search windows are in.
        return -1;
    }
    switch (code) {
    case CODE_LEFT:
        touchBoostFps(3000);
        moveLeft();
        return 0;
    case CODE_RIGHT:
        touchBoostFps(3000);
        moveRight();
        return 0;
    case CODE_UP:
        mGridFocused = 0;
        return CODE_LIST_TOP_EDGE;
    case CODE_X:
        return CODE_BACK;
    case CODE_A:
    case CODE_B:
        if (!confirmCode(code))
            return CODE_BACK;
        // Choosing a cell makes its tab current in the tab window and pushes
        // that window; both come with the tab window.
        return 0;
    case CODE_START:
    case CODE_SELECT:
    case CODE_MENU:
    case CODE_L:
    case CODE_R:
    case CODE_REDRAW:
    case CODE_SDCARD_MOUNTED:
    case CODE_SDCARD_REMOVED:
    case CODE_LEAVE_EDIT_MODE:
    case CODE_ENTER_EDIT_MODE:
    case CODE_EXTUDISK_MOUNTED:
    case CODE_EXTUDISK_REMOVED:
        return code;
    default:
        return 0;
    }
}

void HomeWindow::drawStrip()
{
    int count = cellCount();
    if (count == 0)
        return;
    int start;
    // Both bounds at zero mean no layout has been made yet, as a layout sets the end to at least
    // 4. The position then comes from the slot: slot 1 gives start 1 - (5 / 2 - 1) = 0.
    if (mPageStart == 0 && mPageEnd == 0) {
        mCurrPos = mStripSlot;
        start = mStripSlot - (kCols / 2 - 1);
    } else {
        start = mCurrPos - mStripSlot;
    }
    if (start < 0)
        start += count;
    if (start >= count)
        start -= count;
    if (start < 0)
        start = 0;
    mPageStart = start;
    mPageEnd = start + kCols - 1;
    for (int j = 0; j < kCols && start + j < count; ++j) {
        const Cell &cell = mCells[start + j];
        bool current = j == mStripSlot;
        bool focused = current && mGridFocused;
        int x = kGridLeft + j * (kCellW + kGapX);
        OrvaniSurface *cellBg = focused ? nav_select_mask : nav_unselect_mask;
        // -1 means no background has placed the label; it then goes 30 below the cell, at 320 +
        // 200 + 30 = 550.
        int labelTop = -1;
        if (cellBg) {
            int y = kGridTop + (kCellH - cellBg->getHeight()) / 2;
            SDL_Rect at = {x, y, 0, 0};
            cellBg->render(nullptr, &at, true);
            labelTop = y + kCellH + 20;
        }
        OrvaniSurface *icon = focused ? cell.focusIcon : cell.normalIcon;
        renderCentred(icon, x, kGridTop, kCellW, kCellH);
        if (labelTop < 0)
            labelTop = kGridTop + kCellH + 30;
        SDL_Rect label = {x, labelTop, kCellW, 30};
        // The current cell keeps its brighter label colour choice even when the search icon has
        // the focus; only the icon and background change.
        DrawString(gListFontTxt, label, getLangStr(cell.titleId), current ? gListColorTxt : gListColorSubtxt,
                   false);
    }
}

int HomeWindow::draw()
{
    draw_back("ORVANI", WINDOW_TYPE_HOME, "", "", "");
    OrvaniSurface *search = mGridFocused ? mSearchIcon : mSearchIconFocused;
    if (search) {
        SDL_Rect at = {235, 120, 0, 0};
        search->render(nullptr, &at, true);
    }
    drawStrip();
    return 0;
}

void HomeWindow::saveState(cJSON *obj)
{
    cJSON_AddNumberToObject(obj, "currpos", mCurrPos);
    cJSON_AddNumberToObject(obj, "pagestart", mPageStart);
    cJSON_AddNumberToObject(obj, "pageend", mPageEnd);
}

void HomeWindow::restoreState(cJSON *obj)
{
    const cJSON *pos = jsonGetItem(obj, "currpos");
    const cJSON *start = jsonGetItem(obj, "pagestart");
    const cJSON *end = jsonGetItem(obj, "pageend");
    // All three numbers are needed together, so a partial record changes nothing.
    if (!cJSON_IsNumber(pos) || !cJSON_IsNumber(start) || !cJSON_IsNumber(end))
        return;
    int count = cellCount();
    // A saved strip that no longer fits the tabs shown now is ignored.
    if (pos->valueint < 0 || pos->valueint >= count || start->valueint < 0 || start->valueint >= count)
        return;
    mCurrPos = pos->valueint;
    mPageStart = start->valueint;
    mPageEnd = end->valueint;
    int slot = mCurrPos - mPageStart;
    if (slot < 0)
        slot += count;
    // Keeps the cursor on the strip. Position 6 with a page of 0 to 4 gives slot 6, cut to 4, and
    // drawStrip then starts at 6 - 4 = 2.
    mStripSlot = slot < kCols ? slot : kCols - 1;
    if (mPageStart == 0 && mPageEnd == 0)
        mStripSlot = mCurrPos; // the first frame keeps the cursor on its slot
}
