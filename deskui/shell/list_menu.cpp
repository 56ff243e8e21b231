/*
 * Turns command codes from the event pump into cursor moves, page jumps or result codes for the
 * caller. eventHandling waits for one code and passes it to handleCode, which first feeds
 * directions to chainDirection and then dispatches, so the chain length it tests already includes
 * the current press. Row counts are read afresh through getListNum for moves that need them, since
 * a list can shrink between keys. The moves change just mCurrPos; of the code here, only
 * restorePos sets mPageStart and mPageEnd.
 */
#include "deskui/shell/list_menu.h"

#include "common/logger.h"
#include "common/settings_store.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/monotonic.h"
#include "deskui/shell/window.h"

uint64_t (*ListMenu::sDirClock)() = monotonicMs;

namespace {
constexpr int kNavigationBoostMs = 3000;
}

bool isConfirmCode(int code)
{
    int swap = GetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP);
    return (code == CODE_A && swap == 0) || (code == CODE_B && swap != 0);
}

bool isBackCode(int code)
{
    return (code == CODE_A || code == CODE_B) && !isConfirmCode(code);
}

void ListMenu::restorePos(int pos, int first, int last)
{
    // Cursor and page are checked separately, so one can be restored without the other: with 10
    // rows, position 12 is ignored while page 3 to 8 is still taken.
    int count = getListNum();
    if (pos >= 0 && pos < count)
        mCurrPos = pos;
    if (first >= 0 && first <= last && last < count) {
        mPageStart = first;
        mPageEnd = last;
    }
}

int ListMenu::moveForward()
{
    int count = getListNum();
    // An empty list keeps its cursor on row 0, never on a row that is not there.
    if (count <= 0 || mCurrPos >= count - 1)
        mCurrPos = 0;
    else
        ++mCurrPos;
    return 0;
}

int ListMenu::moveBackward()
{
    int count = getListNum();
    if (mCurrPos > 0) {
        --mCurrPos;
        // The list may have shrunk below the cursor: from row 9 with 5 rows left, the step gives 8
        // and this lands on row 4.
        if (mCurrPos > count - 1)
            mCurrPos = count > 0 ? count - 1 : 0;
        return -1;
    }
    if (!mWrap)
        return CODE_LIST_TOP_EDGE;
    mCurrPos = count > 0 ? count - 1 : 0;
    return -1;
}

int ListMenu::pageUp()
{
    mCurrPos -= kPageRows;
    if (mCurrPos < 0)
        mCurrPos = 0;
    return 0;
}

int ListMenu::pageDown()
{
    int count = getListNum();
    mCurrPos += kPageRows;
    if (mCurrPos >= count)
        mCurrPos = count - 1;
    // Must follow the upper clamp, which yields -1 for an empty list.
    if (mCurrPos < 0)
        mCurrPos = 0;
    return 0;
}

void ListMenu::chainDirection(int code)
{
    uint64_t now = sDirClock();
    // The test for an earlier time comes before the subtraction, which would wrap around in
    // unsigned arithmetic. The direction that starts a chain is timed but not stored, so eleven
    // stored codes mean the twelfth press in a row.
    if (mLastDirTime == 0 || now < mLastDirTime || now - mLastDirTime > kChainGapMs) {
        mDirChain.clear();
        mLastDirTime = now;
    } else if (mDirChain.empty() || mDirChain.back() == code) {
        mDirChain.push_back(code);
        mLastDirTime = now;
    }
}

int ListMenu::eventHandling()
{
    return handleCode(wait_event(nullptr));
}

int ListMenu::handleCode(int code)
{
    if (code >= CODE_UP && code <= CODE_RIGHT)
        chainDirection(code);
    if (code < 1 || code > 49)
        return onUnhandledEvent(code);

    switch (code) {
    case CODE_A:
        touchBoostFps(kNavigationBoostMs);
        return isConfirmCode(code) ? select() : CODE_BACK;
    case CODE_B:
        touchBoostFps(kNavigationBoostMs);
        return isConfirmCode(code) ? select() : CODE_BACK;
    case CODE_X:
        touchBoostFps(kNavigationBoostMs);
        oprintf("key_x\n");
        return xselect();
    case CODE_Y:
        return select();
    case CODE_UP:
        touchBoostFps(kNavigationBoostMs);
        oprintf("pressedForAWhile %d\n", static_cast<int>(mDirChain.size()));
        // While paging, the cursor stops at row 0, without the wrap or top-edge code of
        // moveBackward.
        if (mDirChain.size() >= kChainPaging) {
            pageUp();
            return -1;
        }
        return moveBackward();
    case CODE_DOWN:
        touchBoostFps(kNavigationBoostMs);
        oprintf("pressedForAWhile %d\n", static_cast<int>(mDirChain.size()));
        if (mDirChain.size() >= kChainPaging)
            pageDown();
        else
            moveForward();
        return -1;
    case CODE_LEFT:
        touchBoostFps(kNavigationBoostMs);
        if (!mHorizontalPaging)
            return CODE_LIST_LEFT_EDGE;
        pageUp();
        return -1;
    case CODE_RIGHT:
        touchBoostFps(kNavigationBoostMs);
        if (!mHorizontalPaging)
            return CODE_LIST_RIGHT_EDGE;
        pageDown();
        return -1;
    case CODE_L:
    case CODE_R:
        if (!mLRPaging)
            return code;
        touchBoostFps(kNavigationBoostMs);
        if (code == CODE_L)
            pageUp();
        else
            pageDown();
        return -1;
    case CODE_START:
    case CODE_SELECT:
    case CODE_MENU:
    case CODE_L2:
    case CODE_R2:
    case CODE_REDRAW:
    case CODE_STORE_INDEX_REFRESHED:
    case CODE_SDCARD_MOUNTED:
    case CODE_SDCARD_REMOVED:
    case CODE_EXTUDISK_MOUNTED:
    case CODE_EXTUDISK_REMOVED:
        return code;
    default:
        return onUnhandledEvent(code);
    }
}
