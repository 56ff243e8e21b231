/*
 * Runs a settings page as a scrolling list: it turns command codes into cursor moves, row keys,
 * actions or a result for the caller, and draws the rows in view. eventHandling takes one code
 * from the event pump to handleSettingCode, which asks the current row first and runs its action
 * only if the row declines. A pending rebuild waits until the row's code has returned, or until
 * the next draw. The page owns the rows and the two backgrounds they point to.
 */
#include "deskui/settings/setting_menu.h"

#include "common/logger.h"
#include "common/settings_store.h"
#include "deskui/settings/setting_items.h"
#include "deskui/shell/action.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/theme.h"

#include <algorithm>

namespace {
const char kRowBgNormal[] = "skin/bg-list-long-n.png";
const char kRowBgFocused[] = "skin/bg-list-long-a.png";

const char *themeFolder()
{
    return gThemePath ? gThemePath : "../res/";
}

// A row's own answer to a key, or "not taken" when there is no row.
int rowTakes(ItemDrawable *row, int code)
{
    return row ? row->handleEvent(code) : -1;
}
} // namespace

SettingMenu::SettingMenu() : SettingMenu(kRowBgFocused, kRowBgNormal) {}

SettingMenu::SettingMenu(const char *focusedBg, const char *normalBg) : TextMenu(nullptr, nullptr, kVisibleRows, 0)
{
    mRowNormalBg = LoadOrvaniSurface(themeFolder(), normalBg);
    mRowFocusedBg = LoadOrvaniSurface(themeFolder(), focusedBg);
}

SettingMenu::~SettingMenu()
{
    delete mRowNormalBg;
    delete mRowFocusedBg;
    mRowNormalBg = nullptr;
    mRowFocusedBg = nullptr;
    // A call from a destructor reaches this class's version in any case; the qualified name says
    // so openly.
    SettingMenu::freeListItem();
}

int SettingMenu::insertSettingItem(int labelIndex, const char *text)
{
    addRow(new SettingItem(nullptr, mRowFocusedBg, mRowNormalBg, nullptr, labelIndex, "", text ? text : ""));
    return 0;
}

ItemDrawable *SettingMenu::rowAt(int index) const
{
    // Callers may pass the cursor unchecked: on an empty list position 0 gives null.
    if (index < 0 || index >= static_cast<int>(mRows.size()))
        return nullptr;
    return mRows[static_cast<size_t>(index)];
}

void SettingMenu::freeListItem()
{
    oprintf("SettingMenu::freeListItem\n");
    // Row pointers held elsewhere are dead after this; the clear keeps a second call from deleting
    // the rows again.
    for (ItemDrawable *row : mRows)
        delete row;
    mRows.clear();
}

int SettingMenu::eventHandling()
{
    return handleSettingCode(wait_event(nullptr));
}

int SettingMenu::handleSettingCode(int code)
{
    bool swapped = GetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP) != 0;
    int result = -1;
    switch (code) {
    case CODE_A:
    case CODE_B:
        // Unswapped, A gives true == false and goes on as confirm, while B gives false == false
        // and leaves; swapped, the two change places.
        if ((code == CODE_A) == swapped) {
            result = CODE_BACK;
            break;
        }
        [[fallthrough]];
    case CODE_Y:
        // A switch row answers 0 and stops here; a value row answers -1 to these keys, so its
        // action runs.
        if (rowTakes(rowAt(mCurrPos), code) < 0)
            result = select();
        break;
    case CODE_X:
        result = CODE_BACK;
        break;
    case CODE_UP:
        moveBackward();
        break;
    case CODE_DOWN:
        moveForward();
        break;
    case CODE_LEFT:
    case CODE_RIGHT:
        // The answer is dropped: LEFT and RIGHT never run an action.
        rowTakes(rowAt(mCurrPos), code);
        break;
    case CODE_MENU:
        result = CODE_MENU;
        break;
    // A card or storage coming or going still reaches the tab window
    // under the page, which rebuilds its lists.
    case CODE_SDCARD_MOUNTED:
    case CODE_SDCARD_REMOVED:
    case CODE_EXTUDISK_MOUNTED:
    case CODE_EXTUDISK_REMOVED:
        storageChanged();
        result = code;
        break;
    default:
        break;
    }
    // Every case breaks to this point, after the row's handler or action has returned, so a
    // flagged rebuild cannot delete a row whose code is still running.
    applyPendingRebuild();
    return result;
}

int SettingMenu::select()
{
    auto *row = dynamic_cast<SettingRow *>(rowAt(mCurrPos));
    if (row && row->mAction)
        row->mAction->dowork(row);
    // The action's own result is ignored, and the page stays open.
    return -1;
}

void SettingMenu::applyPendingRebuild()
{
    if (!mRebuildPending)
        return;
    // Cleared first, so a request made during rebuildRows is kept for the next round.
    mRebuildPending = false;
    rebuildRows();
    int count = getListNum();
    // With the cursor at 7 and five rows left it moves to 4; with none left, to 0.
    if (mCurrPos >= count)
        mCurrPos = count > 0 ? count - 1 : 0;
}

void SettingMenu::placeVisibleRows()
{
    if (mPageStart == 0 && mPageEnd == 0)
        mPageEnd = kVisibleRows - 1;
    if (mCurrPos < mPageStart) {
        mPageStart = mCurrPos;
        mPageEnd = mCurrPos + kVisibleRows - 1;
    }
    // With rows 0 to 5 in view, moving to row 6 shows 1 to 6.
    if (mCurrPos > mPageEnd) {
        mPageStart = mCurrPos - (kVisibleRows - 1);
        mPageEnd = mCurrPos;
    }
    // The step above can go below zero when a short list grew: cursor 2 gives a start of -3.
    if (mPageStart < 0)
        mPageStart = 0;
    // The window always spans six rows from its first, or up to the last
    // row: a page whose rows grew while it was open shows the new ones.
    int count = getListNum();
    // An empty list gives -1 here, so the loop in draw does not run.
    mPageEnd = std::min(mPageStart + kVisibleRows - 1, count - 1);
}

void SettingMenu::draw()
{
    // The rebuild has to precede the placement, which relies on the new row count and cursor.
    applyPendingRebuild();
    placeVisibleRows();
    for (int i = mPageStart; i <= mPageEnd; ++i) {
        ItemDrawable *row = rowAt(i);
        if (!row)
            continue;
        SDL_Rect rect = {mListRect.x + kRowInset, mListRect.y + kRowHeight * (i - mPageStart),
                         mListRect.w - 2 * kRowInset, kRowHeight};
        row->draw(rect, i == mCurrPos);
    }
}
