/*
 * Supplies a maker for each window type and sets up the window stack the menu starts with, from
 * saved state or afresh. registerAppWindows() has to run before restoreWindowStack(), since saved
 * windows are rebuilt through the registered makers. On a restored and on a fresh start alike,
 * gMainWindow is pointed at the tab window, which may live outside the stack.
 */
#include "deskui/app/window_factory.h"

#include "common/logger.h"
#include "deskui/app/home_window.h"
#include "deskui/app/menu_window.h"
#include "deskui/app/tab_menu_window.h"
#include "deskui/library/game_detail_window.h"
#include "deskui/library/model/rom_win_idx.h"
#include "deskui/library/search_windows.h"
#include "deskui/shell/ime_window.h"
#include "deskui/shell/window_registry.h"
#include "deskui/shell/window_state.h"

namespace {
OrvanisWindow *makeHome(const WindowRequest &)
{
    return new HomeWindow();
}

OrvanisWindow *makeTabs(const WindowRequest &)
{
    // No start tab is requested, so the restored tab index, if there is one, decides where init()
    // lands.
    return new TabMenuWindow(-1, false);
}

OrvanisWindow *makeIme(const WindowRequest &)
{
    return new ImeWindow(134, nullptr, 134, -1, "");
}

OrvanisWindow *makeGameDetail(const WindowRequest &)
{
    return new GameDetailWindow("", "", "", "", 0, 0, false);
}

OrvanisWindow *makeMultiSearch(const WindowRequest &)
{
    return new MultipleDBSearchWindow();
}

OrvanisWindow *makeSingleSearch(const WindowRequest &)
{
    return new SingleDBSearchWindow(SingleDBSearchWindow::kTitle, WINDOW_TYPE_SINGLE_DB_SEARCH, "", nullptr, "");
}

OrvanisWindow *makeListWindow(const WindowRequest &request)
{
    // The text title is used only when there is no id: id -1 with a text takes the text, while id
    // -1 with an empty text still goes through the id constructor.
    MenuWindow *window = request.titleId >= 0 || request.titleText.empty()
                             ? new MenuWindow(request.titleId, request.type, request.data)
                             : new MenuWindow(request.titleText.c_str(), request.type, request.data);
    window->mPPath = request.path;
    window->mBackground = request.background;
    window->mThemeColour = request.themeColour;
    window->mLedEffect = request.ledEffect;
    return window;
}

// Handed to restoreSavedWindows() as a callback; other window types pass without effect.
void rememberTabWindow(OrvanisWindow *window)
{
    if (window->mType == WINDOW_TYPE_TAB)
        gMainWindow = window;
}
} // namespace

void registerAppWindows()
{
    registerGenericWindow(makeListWindow);
    registerWindowType(WINDOW_TYPE_HOME, makeHome);
    registerWindowType(WINDOW_TYPE_TAB, makeTabs);
    registerWindowType(WINDOW_TYPE_IME, makeIme);
    registerWindowType(WINDOW_TYPE_GAME_DETAIL, makeGameDetail);
    registerWindowType(WINDOW_TYPE_MULTI_DB_SEARCH, makeMultiSearch);
    registerWindowType(WINDOW_TYPE_SINGLE_DB_SEARCH, makeSingleSearch);
}

void restoreWindowStack(WindowStack &stack)
{
    oprintf("try to restore\n");
    const int restored = restoreSavedWindows(stack, rememberTabWindow);
    // A restored stack need not contain a tab window, so the stack itself is searched.
    bool tabWindowBuilt = false;
    for (OrvanisWindow *window : stack)
        tabWindowBuilt = tabWindowBuilt || window->mType == WINDOW_TYPE_TAB;
    oprintf("%d windows restored\n", restored);
    if (restored > 0) {
        if (!tabWindowBuilt) {
            // The saved stack showed the navigation page: the tab window
            // waits off the stack for its cells.
            OrvanisWindow *tabs = new TabMenuWindow(-1, false);
            // Not being on the stack, this window is initialised here by hand.
            tabs->init();
            gMainWindow = tabs;
        }
    } else {
        oprintf("nothing to restore\n");
        oprintf("create tab main window\n");
        // Pushed first, so that the tab window ends up last in the stack, after the home window.
        stack.push_back(new HomeWindow());
        OrvanisWindow *tabs = new TabMenuWindow(-1, false);
        gMainWindow = tabs;
        tabs->init();
        stack.push_back(tabs);
    }

    // Comes after both branches, when the windows exist either way. A negative result is not
    // logged, whereas zero is.
    int positions = readListPositions();
    if (positions >= 0)
        oprintf("%d idxs restored\n", positions);
}
