/*
 * Draws and drives the navigation page, a single row of tab cells with a search button above it.
 * The strip is built from the tabs shown at that moment, and refresh() rebuilds it when the tab
 * flags or the theme path have changed. One focus flag decides whether the strip or the search
 * button gets the next event. The icon grid acts on a chosen cell through the function pointers
 * that installIconMenuChoices() sets, so that call has to come before a cell is chosen.
 */
#include "deskui/app/home_window.h"

#include "common/localized_json.h"
#include "common/logger.h"
#include "deskui/app/menu_window.h"
#include "deskui/app/tab_icon_lists.h"
#include "deskui/library/model/launchers.h"
#include "deskui/library/search_windows.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/icon_menu_choices.h"
#include "deskui/shell/status_bar.h"
#include "deskui/shell/theme.h"

namespace {
struct TabIcon {
    int titleId;
    const char *focusIcon;
    const char *normalIcon;
};

// A tab that shownTabTitles() can return needs its row here, since initMenu() reads both icon
// paths straight from the row found.
const TabIcon kTabIcons[] = {
    {TAB_FAVORITES, "skin/nav-icon-favorites-f.png", "skin/nav-icon-favorites-n.png"},
    {TAB_RECENT, "skin/nav-icon-recent-f.png", "skin/nav-icon-recent-n.png"},
    {TAB_BESTS, "skin/nav-icon-best-f.png", "skin/nav-icon-best-n.png"},
    {TAB_GAMES, "skin/nav-icon-games-f.png", "skin/nav-icon-games-n.png"},
    {TAB_PORTS, "skin/nav-icon-ports-f.png", "skin/nav-icon-ports-n.png"},
    {TAB_APPS, "skin/nav-icon-app-f.png", "skin/nav-icon-app-n.png"},
    {TAB_NETPLAY, "skin/nav-icon-netplay-f.png", "skin/nav-icon-netplay-n.png"},
    {TAB_SETTINGS, "skin/nav-icon-settings-f.png", "skin/nav-icon-settings-n.png"},
};

const TabIcon *iconOf(int title)
{
    for (const TabIcon &icon : kTabIcons)
        if (icon.titleId == title)
            return &icon;
    return nullptr;
}

const char *currentTheme()
{
    // gThemePath can be null; the fallback keeps a null pointer out of the std::string that stores
    // and compares the path.
    return gThemePath ? gThemePath : "../res/";
}

int launchApp(AppItem *app, int kind)
{
    return loadapp_internal(app, kind);
}
} // namespace

HomeWindow::HomeWindow() : OrvanisWindow(kHomeWindowTitle, WINDOW_TYPE_HOME), mFlags(TabFlags::current())
{
    initMenu();
    loadSearchIcons();
}

HomeWindow::~HomeWindow()
{
    delete mStrip;
    freeSearchIcons();
}

void HomeWindow::initMenu()
{
    // refresh() calls this again, so the old strip goes first; on the first call the pointer is
    // null and the delete does nothing. The old cursor is not carried over.
    delete mStrip;
    mStrip = new IconMenu(1, 5);
    placeCells(mStrip, {80, 320, 200, 200, 30, 0, false, false});
    mStrip->mNoCarousel = true;
    mStrip->mWrap = false;
    for (int title : shownTabTitles()) {
        const TabIcon *icon = iconOf(title);
        mStrip->insertItem(
            newTitledCell(title, icon->focusIcon, icon->normalIcon, nullptr, nav_select_mask, nav_unselect_mask, 0));
    }
    mStrip->mStripSlot = mStrip->getListNum() > 1 ? 1 : 0;
    // A strip rebuilt while the search button has the focus must not take it back.
    mStrip->mFocused = mGridFocused != 0;
}

void HomeWindow::loadSearchIcons()
{
    // refresh() compares against this copy, so it is recorded together with the icons loaded from
    // it.
    mThemePath = currentTheme();
    mSearchIcon = LoadOrvaniSurface(mThemePath.c_str(), "skin/nav-search-n.png");
    mSearchIconFocused = LoadOrvaniSurface(mThemePath.c_str(), "skin/nav-search-f.png");
}

void HomeWindow::freeSearchIcons()
{
    delete mSearchIcon;
    delete mSearchIconFocused;
    mSearchIcon = mSearchIconFocused = nullptr;
}

void HomeWindow::refresh()
{
    // A new theme reloads the search icons, while either kind of change rebuilds the strip.
    bool themeChanged = mThemePath != currentTheme();
    if (!themeChanged && TabFlags::current() == mFlags)
        return;
    if (themeChanged) {
        freeSearchIcons();
        loadSearchIcons();
    }
    mFlags = TabFlags::current();
    initMenu();
}

int HomeWindow::eventHandling()
{
    if (mGridFocused) {
        int code = mStrip->eventHandling();
        if (code == CODE_LIST_TOP_EDGE) {
            mGridFocused = 0;
            mStrip->mFocused = false;
        }
        if (code == CODE_LEFT || code == CODE_RIGHT || code == 0)
            touchBoostFps(3000);
        return code;
    }
    // With the search button focused, the result is -1 for every key, so the caller never sees the
    // code read here.
    int code = wait_event(nullptr);
    if (code == CODE_DOWN) {
        mGridFocused = 1;
        mStrip->mFocused = true;
    }
    if ((code == CODE_A || code == CODE_B) && isConfirmCode(code))
        openGlobalSearch();
    return -1;
}

int HomeWindow::draw()
{
    draw_back("ORVANI", WINDOW_TYPE_HOME, "", "", "");
    OrvaniSurface *search = mGridFocused ? mSearchIcon : mSearchIconFocused;
    if (search) {
        SDL_Rect at = {235, 120, 0, 0};
        search->render(nullptr, &at, true);
    }
    mStrip->draw();
    return 0;
}

void HomeWindow::saveState(cJSON *obj)
{
    cJSON_AddNumberToObject(obj, "currpos", mStrip->mCurrPos);
    cJSON_AddNumberToObject(obj, "pagestart", mStrip->mPageStart);
    cJSON_AddNumberToObject(obj, "pageend", mStrip->mPageEnd);
}

void HomeWindow::restoreState(cJSON *obj)
{
    const cJSON *pos = jsonGetItem(obj, "currpos");
    const cJSON *start = jsonGetItem(obj, "pagestart");
    const cJSON *end = jsonGetItem(obj, "pageend");
    // All three numbers or none: a partly saved position leaves the strip as it was built.
    if (!cJSON_IsNumber(pos) || !cJSON_IsNumber(start) || !cJSON_IsNumber(end))
        return;
    mStrip->restorePos(pos->valueint, start->valueint, end->valueint);
}

int openHomeTab(int tabTitle)
{
    if (!gWinList)
        return -1;
    TabMenuWindow *tabs = static_cast<TabMenuWindow *>(gMainWindow);
    if (!tabs) {
        tabs = new TabMenuWindow(-1, false);
        tabs->init();
        gMainWindow = tabs;
    }
    // The tab is chosen before the stack is searched, so a tab window that is already open
    // switches too. It keeps its place there and is not pushed a second time.
    tabs->initTabIdxByContentStr(tabTitle, false);
    for (OrvanisWindow *window : *gWinList)
        if (window == tabs)
            return 0;
    gWinList->push_back(tabs);
    return 0;
}

void installIconMenuChoices()
{
    gIconMenuLaunchApp = launchApp;
    gIconMenuOpenTab = openHomeTab;
    gIconMenuOpenList = openListWindowOfCell;
}
