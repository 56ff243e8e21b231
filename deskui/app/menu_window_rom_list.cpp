// The ROM list of the generic list window (type 23): one emulator's games
// from its cache database, opened on a "rombrowser" thread under the
// scanning animation.
#include "common/logger.h"
#include "deskui/app/menu_window.h"
#include "deskui/library/db_cached_text_menu.h"
#include "deskui/library/model/library_job.h"
#include "deskui/library/model/rom_database.h"
#include "deskui/library/model/rom_win_idx.h"
#include "deskui/library/model/scan_progress.h"
#include "deskui/library/scanning_screen.h"

void MenuWindow::buildRomList()
{
    EmuItem *emu = static_cast<EmuItem *>(mData);
    // Without an emulator, or with an empty ROM folder below, mList stays null and the window
    // shows only its frame.
    if (!emu)
        return;
    // Cleared before the worker starts, so that counts from an earlier scan do not carry over.
    sScanningCount = 0;
    sTotalCount = 0;
    if (emu->rompath.empty())
        return;
    oprintf("load files in %s %s\n", emu->rompath.c_str(), mPPath.c_str());
    auto *list = new DBCachedTextMenu(emu->label.c_str(), emu, MENU_TYPE_ROM_LIST, mSearchStr,
                                      "skin/list-item-1line-sort-bg-f.png", "skin/list-item-1line-sort-bg-n.png");
    list->mShowPreview = true;
    list->mListRect = {0, 80, 970, 580};
    if (!mSearchStr.empty())
        list->mEmptyTextInList = true;
    else
        list->mHorizontalPaging = true;

    // The worker gets the address of this local, so the function must not return before job.wait()
    // has.
    PrepareRomBrowserData data;
    data.list = list;
    data.emu = emu;
    data.winType = MENU_TYPE_ROM_LIST;
    data.ppath = mPPath;
    data.search = mSearchStr;
    LibraryJob job;
    // Stays -1 when the thread cannot start, so that case and a failed load both end in the delete
    // below.
    int rc = -1;
    if (job.start("rombrowser", prepare_rom_browser_menu_thread, &data) == 0) {
        // Kept in a local because the screen data holds only a pointer into it while the animation
        // runs.
        std::string title = titleText();
        ScanningData screen;
        screen.type = mType;
        screen.withCount = true;
        screen.title = title.c_str();
        screen.background = mBackground;
        screen.themecolor = mThemeColour;
        screen.effectsh = mLedEffect;
        draw_rom_browser_scanning_anim(&screen);
        rc = job.wait();
    }
    if (rc < 0) {
        delete list;
        return;
    }
    mList = list;

    // The position that quit() stored under this key wins over the one from the saved window
    // stack. With no entry for the key, the saved numbers apply, which are 0 unless restoreState()
    // set them.
    std::string key = positionKey();
    for (const RomWinIdx &position : gRomIdxs) {
        if (position.key == key) {
            mList->restorePos(position.cursor, position.pageStart, position.pageEnd);
            return;
        }
    }
    mList->restorePos(mSavedPos, mSavedPageStart, mSavedPageEnd);
}
