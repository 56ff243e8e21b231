/*
 * Keeps a list of rows it owns, scrolls it and runs the action of the row under the cursor.
 * Drawing starts with followCursor, which fits mCurrPos, mPageStart and mPageEnd to the present
 * row count, so rows may be added or cleared between two draws without adjusting the page.
 */
#include "deskui/network/wifi_menu_drawer.h"

#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/theme.h"

#include <algorithm>

const char *networkThemeFolder()
{
    return gThemePath ? gThemePath : "../res/";
}

OrvaniSurface *networkThemeImage(const char *name)
{
    return LoadOrvaniSurface(networkThemeFolder(), name);
}

WifiMenuDrawer::WifiMenuDrawer()
    : mNormalBg(networkThemeImage("skin/bg-list-long-n.png")),
      mFocusBg(networkThemeImage("skin/bg-list-long-a.png"))
{
    mListRect = {10, 80, 1260, 580};
}

WifiMenuDrawer::~WifiMenuDrawer()
{
    // Named with its class because a destructor does not reach a derived override; derived pages
    // clear what their own rows need beforehand.
    WifiMenuDrawer::clearItemList();
    delete mNormalBg;
    delete mFocusBg;
}

void WifiMenuDrawer::clearItemList()
{
    for (ActionRow *row : mRows)
        delete row;
    mRows.clear();
}

ActionRow *WifiMenuDrawer::rowAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(mRows.size()))
        return nullptr;
    return mRows[static_cast<size_t>(index)];
}

void *WifiMenuDrawer::getItemByIndex(int index)
{
    return rowAt(index);
}

int WifiMenuDrawer::eventHandling()
{
    return handleDrawerCode(wait_event(nullptr));
}

int WifiMenuDrawer::handleDrawerCode(int code)
{
    int result = handleCode(code);
    return result == CODE_LIST_LEFT_EDGE || result == CODE_LIST_RIGHT_EDGE ? -1 : result;
}

int WifiMenuDrawer::select()
{
    ActionRow *row = rowAt(mCurrPos);
    if (!row || !row->action())
        return -1;
    int result = row->action()->dowork(nullptr);
    return result < 0 ? -1 : result;
}

void WifiMenuDrawer::followCursor()
{
    int count = getListNum();
    // With 10 rows, the page at 0 and the cursor at 9, the start moves to 9 - 5 = 4 and the end to
    // 9.
    if (mCurrPos >= count)
        mCurrPos = count > 0 ? count - 1 : 0;
    if (mCurrPos < mPageStart)
        mPageStart = mCurrPos;
    if (mCurrPos > mPageStart + kVisibleRows - 1)
        mPageStart = mCurrPos - (kVisibleRows - 1);
    // Pulls the page back when the list has shrunk. Three rows give 3 - 6 = -3, which the next
    // test raises to 0.
    if (mPageStart > count - kVisibleRows)
        mPageStart = count - kVisibleRows;
    if (mPageStart < 0)
        mPageStart = 0;
    mPageEnd = std::min(mPageStart + kVisibleRows, count) - 1;
    // An empty list gives an end of -1, raised to 0 here; draw then stops at the null row.
    if (mPageEnd < mPageStart)
        mPageEnd = mPageStart;
}

void WifiMenuDrawer::draw()
{
    followCursor();
    for (int i = mPageStart; i <= mPageEnd; ++i) {
        ActionRow *row = rowAt(i);
        if (!row)
            break;
        SDL_Rect rect = {mListRect.x, mListRect.y + (i - mPageStart) * kRowPitch, mListRect.w, kRowPitch};
        bool focused = i == mCurrPos && mFocused;
        OrvaniSurface *bg = focused && row->focusable() ? mFocusBg : mNormalBg;
        if (bg) {
            int h = bg->getHeight();
            // A background lower than the pitch is centred, one of 80 pixels starting 8 down; a
            // taller one starts at the row's top.
            SDL_Rect at = {rect.x, h < kRowPitch ? rect.y + (kRowPitch - h) / 2 : rect.y, 0, 0};
            bg->render(nullptr, &at, true);
        }
        row->draw(rect, focused);
    }
}
