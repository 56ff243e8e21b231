#include "deskui/app/storage_events.h"

#include "common/logger.h"
#include "deskui/app/tab_menu_window.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/rom_database.h"
#include "deskui/shell/command_codes.h"

namespace {
bool holdsCatalogueItems(int type)
{
    return type == WINDOW_TYPE_MULTI_DB_SEARCH || type == WINDOW_TYPE_SINGLE_DB_SEARCH ||
           type == WINDOW_TYPE_GAME_DETAIL;
}

TabMenuWindow *tabWindow()
{
    return static_cast<TabMenuWindow *>(gMainWindow);
}
} // namespace

void handleStorageEvent(WindowStack &stack, int code)
{
    while (stack.size() >= 3)
        closeTopWindow(stack, false);
    if (code == CODE_SDCARD_REMOVED || code == CODE_EXTUDISK_REMOVED) {
        // The catalogue is freed and read again below: the search across all
        // emulators opened from the navigation page (or a search or detail
        // window left there) holds its items and its worker reads them, so
        // it goes first.
        if (stack.size() == 2 && holdsCatalogueItems(stack.back()->mType))
            closeTopWindow(stack, false);
        if (gMainWindow)
            tabWindow()->handleSdcard(code);
        else
            clearEmusApps();
    }
    if (stack.size() == 2) {
        oprintf("handle tab window sdcard event %d\n", stack.back()->mType);
        if (stack.back()->mType == WINDOW_TYPE_TAB)
            static_cast<TabMenuWindow *>(stack.back())->handleSdcard(code);
    } else if (stack.size() == 1 && (code == CODE_SDCARD_MOUNTED || code == CODE_EXTUDISK_MOUNTED)) {
        oprintf("handle home window sdcard event %d\n", stack.back()->mType);
        if (gMainWindow) {
            tabWindow()->handleSdcard(code);
        } else if (stack.back()->mType == WINDOW_TYPE_HOME) {
            loadEmusApps();
            read_roms_num(gEmuList);
            read_roms_num(gBestEmuList);
        }
    }
}
