/*
 * Runs each layer's registration once, then fills two global hooks: one receives storage events,
 * the other saves the list positions on leaving. Each hook holds one handler, so assigning it
 * again replaces this one.
 */
#include "deskui/app/app_setup.h"

#include "deskui/app/home_window.h"
#include "deskui/app/storage_events.h"
#include "deskui/app/window_factory.h"
#include "deskui/library/library_pages.h"
#include "deskui/library/model/rom_win_idx.h"
#include "deskui/network/network_pages.h"
#include "deskui/settings/settings_install.h"
#include "deskui/shell/window.h"

namespace {
void saveListPositions()
{
    writeListPositions();
}
} // namespace

void setUpApplication()
{
    registerAppWindows();
    registerLibraryPages();
    registerSettingsPages();
    registerNetworkPages();
    installIconMenuChoices();
    gStorageEventHandler = handleStorageEvent;
    gSaveOnLeaving = saveListPositions;
}
