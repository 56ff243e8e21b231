/*
 * Turns command codes into cursor moves and choices for a list of icon cells. eventHandling waits
 * for one code and handleGridCode sends it to a move or to onSelected; 0 means the code was used
 * up here, other values go to the caller. More than one row makes a grid, whose moves work on
 * mCurrPos and the page mPageStart to mPageEnd. A single row is a strip, whose moves keep mCurrPos
 * and mStripSlot in step. The drawing code places the page from these fields, so a move need not
 * always update it.
 */
#include "deskui/shell/icon_menu.h"

#include "common/logger.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/icon_menu_choices.h"
#include "deskui/shell/theme.h"

#include <algorithm>
#include <cstdlib>

int (*gIconMenuLaunchApp)(AppItem *app, int kind) = nullptr;
int (*gIconMenuOpenTab)(int tabTitleId) = nullptr;
int (*gIconMenuOpenList)(IconMenuItem *item) = nullptr;

namespace {
constexpr int kIconCacheCapacity = 100;
constexpr int kKindApp = 3;
constexpr int kKindPort = 47;
constexpr int kKindHomeTab = 0;

// Rounds up, so 7 items in rows of 3 need 3 rows; a divisor below 1 gives 0 instead of a division
// fault.
int ceilDiv(int a, int b)
{
    return b > 0 ? (a + b - 1) / b : 0;
}
} // namespace

IconMenu::IconMenu(int rows, int cols) : mCols(cols), mRows(rows), mIconCache(release_surface, kIconCacheCapacity)
{
    const char *theme = gThemePath ? gThemePath : "../res/";
    mCheckedIcon = LoadOrvaniSurface(theme, "skin/checkbox-checked.png");
    mUncheckedIcon = LoadOrvaniSurface(theme, "skin/checkbox-uncheck.png");
}

IconMenu::~IconMenu()
{
    oprintf("IconMenu::freeListItem\n");
    for (IconMenuItem *item : mItems) {
        // An item's destructor leaves mData alone, so an owned block has to be freed here before
        // the item goes.
        if (item->mOwnsData)
            free(item->mData);
        delete item;
    }
    mItems.clear();
    mCount = 0;
    if (mEditor) {
        // Leaving a page in edit mode keeps what was chosen.
        mEditor->save();
        delete mEditor;
        mEditor = nullptr;
    }
    delete mCheckedIcon;
    delete mUncheckedIcon;
    mIconCache.clear();
}

void *IconMenu::getItemByIndex(int index)
{
    if (index < 0 || index >= mCount)
        return nullptr;
    return mItems[static_cast<size_t>(index)];
}

void IconMenu::insertItem(IconMenuItem *item)
{
    mItems.push_back(item);
    // With 5 columns the fifth item moves the slot from 0 to 1; with 3 columns the formula gives 0
    // and the slot stays at the left.
    ++mCount;
    // A strip starts with its cursor in the middle (never left of the strip).
    if (mCount >= mCols && mStripSlot == 0)
        mStripSlot = std::max(mCols / 2 - 1, 0);
}

int IconMenu::onSelected(int code)
{
    (void)code;
    auto *item = static_cast<IconMenuItem *>(getItemByIndex(mCurrPos));
    if (!item)
        return -1;
    // Edit mode is tested first, so choosing a cell there only flips its check mark and never
    // launches or opens anything.
    if (mEditor) {
        mEditor->switchItemCheckState(item);
        return 0;
    }
    if (item->mKind == kKindApp || item->mKind == kKindPort) {
        if (!gIconMenuLaunchApp || !item->mData)
            return -1;
        return gIconMenuLaunchApp(static_cast<AppItem *>(item->mData), item->mKind);
    }
    if (item->mKind == kKindHomeTab) {
        if (!gIconMenuOpenTab)
            return -1;
        return gIconMenuOpenTab(item->mTitleId);
    }
    if (!gIconMenuOpenList)
        return -1;
    return gIconMenuOpenList(item);
}

int IconMenu::eventHandling()
{
    return handleGridCode(wait_event(nullptr));
}

int IconMenu::handleGridCode(int code)
{
    switch (code) {
    // Either button may be the confirm one; isConfirmCode decides, and the other then means back.
    case CODE_A:
    case CODE_B:
        return isConfirmCode(code) ? onSelected(code) : CODE_BACK;
    case CODE_X:
        return CODE_BACK;
    case CODE_Y:
        return onSelected(code);
    case CODE_UP:
        return moveUp();
    case CODE_DOWN:
        return moveDown();
    case CODE_LEFT:
        if (mRows > 1)
            moveLeftInGrid();
        else
            moveLeftInStrip();
        return 0;
    case CODE_RIGHT:
        if (mRows > 1)
            moveRightInGrid();
        else
            moveRightInStrip();
        return 0;
    case CODE_START:
    case CODE_SELECT:
    case CODE_MENU:
    case CODE_L:
    case CODE_R:
    case CODE_REDRAW:
        return code;
    default:
        if (code >= CODE_SDCARD_MOUNTED && code <= CODE_EXTUDISK_REMOVED)
            return code;
        return 0;
    }
}

// Moves one row up within the page. From the first row it either reports the top edge, so the
// caller can move the focus, or with mWrap goes to the last row in the same column.
int IconMenu::moveUp()
{
    if (mCols < 2)
        return mWrap ? 0 : CODE_LIST_TOP_EDGE;
    if (mCount < 1)
        return 0;
    const int d = mCurrPos - mPageStart;
    if (d < mCols) {
        if (!mWrap)
            return CODE_LIST_TOP_EDGE;
        mCurrPos = mPageStart + (mRows - 1) * mCols + d % mCols;
    } else {
        mCurrPos -= mCols;
    }
    // On a short page the wrapped cell may not exist, so the cursor falls back to the last item.
    // The max keeps the upper bound from dropping below the lower one, which std::clamp does not
    // allow.
    mCurrPos = std::clamp(mCurrPos, mPageStart, std::max(mPageEnd, mPageStart));
    return 0;
}

int IconMenu::moveDown()
{
    if (mCols < 2 || mCount < 1)
        return 0;
    const int d = mCurrPos - mPageStart;
    // The last row wraps to the top of the same column. With 2 rows of 4 and 6 items, down from 3
    // aims at 7 and is cut to 5. In a strip the cursor stays where it is.
    int target = d >= (mRows - 1) * mCols ? mPageStart + d % mCols : mCurrPos + mCols;
    mCurrPos = std::clamp(target, mPageStart, std::max(mPageEnd, mPageStart));
    return 0;
}

void IconMenu::moveLeftInGrid()
{
    if (mCount < 1 || mCols < 1)
        return;
    if (mCurrPos % mCols != 0)
        mCurrPos -= 1;
    else
        mCurrPos -= (mRows - 1) * mCols + 1;
    if (mCurrPos < 0) {
        const int pageSize = mRows * mCols;
        mCurrPos = mCount - 1;
        mPageEnd = mCount - 1;
        // The page that holds the last item, so the page and the cursor
        // agree before the next drawing.
        mPageStart = (mCount - 1) / pageSize * pageSize;
    }
}

void IconMenu::moveRightInGrid()
{
    if (mCount < 1 || mCols < 1)
        return;
    const int P = mCurrPos;
    // The last column leads to the first column of the same row on the next page: with 2 rows of
    // 4, 7 becomes 12.
    const int target = P % mCols == mCols - 1 ? P + (mRows - 1) * mCols + 1 : P + 1;
    if (target < mCount) {
        mCurrPos = target;
        return;
    }
    const int pageSize = mRows * mCols;
    const int N = mCount;
    const int Q = ceilDiv(P, pageSize) * pageSize;
    const int r = ceilDiv(P % pageSize, mCols);
    // No further page exists, so the cursor returns to the first one. With 2 rows of 4 and 14
    // items, P 13 gives Q 16 and r 2, and the cursor lands on 4.
    if (N <= Q) {
        mCurrPos = std::max((r - 1) * mCols, 0);
        mPageStart = 0;
        mPageEnd = pageSize - 1;
        return;
    }
    const int n = ceilDiv(N - Q, mCols);
    if (r <= n) {
        mCurrPos = 0;
        mPageStart = 0;
        mPageEnd = pageSize - 1;
    } else {
        // The next page has fewer rows than r, so its last row is used. With 2 rows of 4 and 10
        // items, P 7 gives Q 8, r 2 and n 1, and the cursor lands on 8.
        mCurrPos = Q + (n - 1) * mCols;
        mPageStart = Q;
        mPageEnd = N - 1;
    }
}

void IconMenu::moveLeftInStrip()
{
    if (mCount < 1)
        return;
    if (mCurrPos == 1) {
        mCurrPos = 0;
        mStripSlot = 0;
    } else if (mCurrPos >= 2) {
        --mCurrPos;
        // The slot stops at 1 so that a neighbour stays visible on the left until the cursor
        // reaches item 0. With the cursor at 6 in slot 3, three steps left give slots 2, 1 and 1.
        if (mStripSlot > 1)
            --mStripSlot;
    } else {
        mCurrPos = mCount - 1;
        mStripSlot = mCount <= mCols ? mCount - 1 : mCols - 1;
    }
}

void IconMenu::moveRightInStrip()
{
    if (mCount < 1)
        return;
    // Mirror of the left move: the slot stops one column short of the right end until the last
    // item is reached. With 10 items in 5 columns, item 8 can sit in slot 3 and item 9 takes slot
    // 4.
    if (mCurrPos < mCount - 2) {
        if (mStripSlot < mCols - 2)
            ++mStripSlot;
    } else if (mCurrPos == mCount - 2) {
        mStripSlot = mCount <= mCols ? mCount - 1 : mCols - 1;
    }
    if (mCurrPos + 1 < mCount) {
        ++mCurrPos;
    } else {
        mCurrPos = 0;
        mStripSlot = 0;
    }
}
