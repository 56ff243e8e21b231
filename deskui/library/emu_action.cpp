/*
 * Turns a request on a game-list row into a game launch, a nested list window, a launcher popup or
 * a detail window. The type field splits the paths: 0 starts a game, any other value opens the
 * stored folder in a new window. The popup is filled with further EmuAction objects that differ in
 * launchIndex, so picking a launcher comes back through dowork. The emulator entry is only
 * borrowed, so it must outlive the action.
 */
#include "deskui/library/emu_action.h"
#include "deskui/library/game_detail_window.h"
#include "deskui/library/model/launchers.h"

#include "deskui/shell/popup_window.h"
#include "deskui/shell/text_menu.h"
#include "deskui/shell/text_menu_item.h"
#include "deskui/shell/window.h"
#include "deskui/shell/window_registry.h"

#include "common/logger.h"

#include <algorithm>
#include <string>

namespace {
constexpr int kLauncherRowsMax = 8;
constexpr int kLauncherRowHeight = 60;

void pushWindow(OrvanisWindow *window)
{
    window->init();
    // Without a window list nothing would take ownership of the window, so it is deleted here.
    if (!gWinList) {
        delete window;
        return;
    }
    gWinList->push_back(window);
}
} // namespace

EmuAction::EmuAction(const EmuItem *emu, std::string label, std::string rompath, std::string imgpath, int kind,
                     bool isFile, int type, int launchIndex)
    : emu(emu), imgpath(std::move(imgpath)), rompath(std::move(rompath)), label(std::move(label)), isFile(isFile),
      type(type), launchIndex(launchIndex)
{
    mWinType = kind;
}

int EmuAction::dowork(void *item)
{
    if (type != 0) {
        auto *row = static_cast<TextMenuItemProvider *>(item);
        const std::string title = row ? row->getLabel() : label;
        oprintf("load dir %s, %s\n", title.c_str(), folder.c_str());
        WindowRequest request;
        request.type = mWinType;
        request.titleText = title;
        request.data = const_cast<EmuItem *>(emu);
        request.path = folder;
        if (emu) {
            request.background = emu->background;
            request.themeColour = emu->themecolor;
            request.ledEffect = emu->effectsh;
        }
        openWindow(request);
        return 0;
    }
    constexpr int kGlobalSearch = 34;
    constexpr int kSingleSearch = 46;
    // A global search row takes this path only when its emulator has a launch command; otherwise
    // it falls through to the call below, which receives neither emu nor launchIndex.
    if (mWinType == kKindEmuGame || mWinType == kSingleSearch || (mWinType == kGlobalSearch && emu && !emu->launch.empty()))
        return emu_loadrom_internal(label.c_str(), emu, rompath.c_str(), imgpath.c_str(), mWinType, nullptr,
                                    launchIndex);
    return defemu_loadrom_internal(label.c_str(), rompath.c_str(), imgpath.c_str(), mWinType, nullptr, "", "", "");
}

int EmuAction::dowork2(void *)
{
    if (type != 0 || !emu)
        return 0;
    const int n = static_cast<int>(emu->launchlist.size());
    oprintf("mItem->launchlist.size()=%d\n", n);
    if (n == 0)
        return 0;
    const int rows = std::min(n, kLauncherRowsMax);
    auto *menu = new TextMenu("skin/bg-menu-item.png", nullptr, rows, 0);
    menu->mShowRowNumber = false;
    menu->mShowPreview = false;
    menu->mShowListNum = false;
    // Centres the panel on a height of 720: 3 rows take 180 pixels, so the top is (720 - 180) / 2
    // = 270.
    menu->mListRect = {338, (720 - kLauncherRowHeight * rows) / 2, 604, kLauncherRowHeight * rows};
    menu->mRowsPerPage = rows;
    menu->mItemHeight = kLauncherRowHeight;
    for (int i = 0; i < n; ++i) {
        // type is 0 here, so choosing the row launches with entry i of launchlist; isFile is
        // false, so showdetail answers -1 for it.
        auto *choice = new EmuAction(emu, label, rompath, imgpath, mWinType, false, type, i);
        choice->folder = folder;
        menu->mItemList.push_back(new TextMenuItem(emu->launchlist[i].name.c_str(), nullptr, choice, true));
    }
    // The limit of 8 rows keeps this number to one digit after the fixed 0: 3 rows load
    // bg-menu-04.png, 8 rows bg-menu-09.png.
    const std::string background = "skin/bg-menu-0" + std::to_string(rows + 1) + ".png";
    pushWindow(new PopUpWindow(0, menu, background.c_str()));
    return 0;
}

int EmuAction::showdetail(void *arg, int index)
{
    if (!isFile)
        return -1;
    auto *item = static_cast<TextMenuItemProvider *>(arg);
    auto *window = new GameDetailWindow(label, item ? item->getLabel() : "", rompath, imgpath, index, mWinType,
                                        item && item->isFavourite());
    if (emu)
        window->setBackground(emu->background, emu->themecolor, emu->effectsh);
    return pushDetailWindow(window);
}
