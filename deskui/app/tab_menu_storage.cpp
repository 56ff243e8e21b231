// The tab window's reaction to storage cards coming and going.
#include "common/logger.h"
#include "deskui/app/tab_menu_window.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/rom_database.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/storage_mounts.h"

namespace {
const char *const kBuiltInApps = "/usr/orvani/apps";
}

int TabMenuWindow::handleSdcard(int code)
{
    bool removal = code == CODE_SDCARD_REMOVED || code == CODE_EXTUDISK_REMOVED;
    bool mount = code == CODE_SDCARD_MOUNTED || code == CODE_EXTUDISK_MOUNTED;
    if (!removal && !mount)
        return -1;
    // The edit grid points into the catalogue about to be replaced; its
    // choices were not confirmed, so they are dropped with it.
    if (editing()) {
        restoreEditVisibility();
        leaveEditMode();
    }
    if (mount || anyStorageMounted()) {
        oprintf("sdcard/udisk mounted evt=%d, refresh content\n", code);
        deinitTab();
        clearEmusApps();
        loadEmusApps();
        read_roms_num(gEmuList);
        read_roms_num(gBestEmuList);
        initTab();
        if (mCurTab < 0)
            mCurTab = 0;
        setListsFocused(mListFocused);
        activateShownLobby();
        return 0;
    }
    oprintf("sdcard/udisk unmounted evt=%d, clear content\n", code);
    for (TabItem &tab : mTabs) {
        if (tab.title == TAB_NETPLAY || tab.title == TAB_SETTINGS)
            continue;
        delete tab.tabmenu;
        tab.tabmenu = nullptr;
    }
    mAppIndex.clear();
    mGameIndex.clear();
    mBestIndex.clear();
    mPortIndex.clear();
    gAppList.clear();
    loadAppListFromDir(gAppList, kBuiltInApps);
    if (!gAppList.empty())
        initAppContent();
    return 0;
}
