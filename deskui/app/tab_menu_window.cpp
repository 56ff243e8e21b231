/*
 * Builds the tabs and the list behind each one, tracks which tab is current and where the focus
 * is, and saves and restores cursor positions. init() calls initTab(), which takes its tabs from
 * shownTabTitles(), has initContent() fill those still without a list and then puts saved
 * positions back, so restoreState() must run before init() to have an effect. mCurTab and
 * mFirstTab are plain indexes into mTabs and have to be checked again whenever the tab set is
 * rebuilt. The window owns its lists: deinitTab() deletes them, and refreshLibraryLists() replaces
 * single lists whose data changed.
 */
#include "deskui/app/tab_menu_window.h"

#include "common/localized_json.h"
#include "common/logger.h"
#include "common/settings_store.h"
#include "deskui/app/tab_icon_lists.h"
#include "deskui/library/favourite_actions.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/launchers.h"
#include "deskui/library/model/library_flags.h"
#include "deskui/network/lobby_page.h"
#include "deskui/shell/icon_menu.h"
#include "deskui/shell/theme.h"

namespace {
// Must keep the order of BarImage, because loadBarImages() puts entry i into mBarImages[i]:
// SEL_LEFT is 5 and so gets main-nav-sel-left.png.
const char *const kBarImageNames[TabMenuWindow::BAR_IMAGES] = {
    "skin/tips-L.png",
    "skin/tips-R.png",
    "skin/main-nav-light-left.png",
    "skin/main-nav-light-mid.png",
    "skin/main-nav-light-right.png",
    "skin/main-nav-sel-left.png",
    "skin/main-nav-sel-mid.png",
    "skin/main-nav-sel-right.png",
};

const char *currentTheme()
{
    // The fallback is a relative path, so it depends on the working directory of the process.
    return gThemePath ? gThemePath : "../res/";
}

} // namespace

TabFlags TabFlags::current()
{
    // The values are matched to the fields by position, and since every field is an int the
    // compiler would not notice two of them swapped.
    return {gEnableFavoriteTab, gEnableRecentPlayedTab, gEnableBestsTab, gEnableRetroGameTab,
            gEnablePortsTab,    gEnableAppsTab,         gEnableNetPlayTab};
}

bool TabFlags::operator==(const TabFlags &o) const
{
    // A switch added to the struct has to be added here too, or a change of it would still compare
    // as equal.
    return favorite == o.favorite && recent == o.recent && bests == o.bests && games == o.games &&
           ports == o.ports && apps == o.apps && netplay == o.netplay;
}

// Best-of and ports need content as well as their switch, while the other switched tabs appear
// even when empty. Settings has no switch and comes last, so the result is never empty: with only
// the favourites switch on it is {1, 15}.
std::vector<int> shownTabTitles()
{
    std::vector<int> titles;
    if (gEnableFavoriteTab)
        titles.push_back(TAB_FAVORITES);
    if (gEnableRecentPlayedTab)
        titles.push_back(TAB_RECENT);
    if (!gBestEmuList.empty() && gEnableBestsTab)
        titles.push_back(TAB_BESTS);
    if (gEnableRetroGameTab)
        titles.push_back(TAB_GAMES);
    if (!gPortList.empty() && gEnablePortsTab)
        titles.push_back(TAB_PORTS);
    if (gEnableAppsTab)
        titles.push_back(TAB_APPS);
    if (gEnableNetPlayTab)
        titles.push_back(TAB_NETPLAY);
    titles.push_back(TAB_SETTINGS);
    return titles;
}

// Only the bar pictures are loaded here; the lists wait for init(), which leaves room for
// restoreState() in between.
TabMenuWindow::TabMenuWindow(int startTab, bool focusTabBar)
    : OrvanisWindow(kHomeWindowTitle, WINDOW_TYPE_TAB), mStartTab(startTab), mTabBarFocus(focusTabBar),
      mFlags(TabFlags::current())
{
    loadBarImages();
}

TabMenuWindow::~TabMenuWindow()
{
    // After quit() this finds mTabs already empty and does nothing.
    deinitTab();
    freeBarImages();
}

void TabMenuWindow::loadBarImages()
{
    mThemePath = currentTheme();
    // The old pointer is overwritten without being deleted, so freeBarImages() must come first
    // when the pictures are loaded again.
    for (int i = 0; i < BAR_IMAGES; ++i)
        mBarImages[i] = LoadOrvaniSurface(mThemePath.c_str(), kBarImageNames[i]);
}

void TabMenuWindow::freeBarImages()
{
    for (OrvaniSurface *&image : mBarImages) {
        delete image;
        image = nullptr;
    }
}

int TabMenuWindow::currentTabTitle() const
{
    // Covers both the -1 held before init() and an index left over from a larger tab set.
    if (mCurTab < 0 || mCurTab >= static_cast<int>(mTabs.size()))
        return -1;
    return mTabs[mCurTab].title;
}

ListMenu *TabMenuWindow::currentList() const
{
    if (mCurTab < 0 || mCurTab >= static_cast<int>(mTabs.size()))
        return nullptr;
    return mTabs[mCurTab].tabmenu;
}

int TabMenuWindow::tabIndexOf(int title) const
{
    for (size_t i = 0; i < mTabs.size(); ++i)
        if (mTabs[i].title == title)
            return static_cast<int>(i);
    return -1;
}

// Only the tabs whose cells are built together with an index map have one; for the other tabs the
// caller gets null. The pointer refers to a member, so it stays valid as long as the window.
std::vector<int> *TabMenuWindow::indexMapOf(int title)
{
    switch (title) {
    case TAB_APPS:
        return &mAppIndex;
    case TAB_GAMES:
        return &mGameIndex;
    case TAB_BESTS:
        return &mBestIndex;
    case TAB_PORTS:
        return &mPortIndex;
    default:
        return nullptr;
    }
}

// The flag is kept as well as passed on, because lists rebuilt later by refreshLibraryLists() take
// their focus from it.
void TabMenuWindow::setListsFocused(bool focused)
{
    mListFocused = focused;
    for (TabItem &tab : mTabs)
        if (tab.tabmenu)
            tab.tabmenu->mFocused = focused;
}

// Keeps the current tab in the middle of three where possible and stops at both ends. With 8 tabs,
// index 1 gives first tab 0, index 4 gives 3 (showing 3, 4 and 5), and index 7 gives 5.
void TabMenuWindow::chooseFirstTabFor(int index)
{
    int count = static_cast<int>(mTabs.size());
    if (index <= 1)
        mFirstTab = 0;
    else if (index >= count - 2)
        mFirstTab = count - 3 > 0 ? count - 3 : 0;
    else
        mFirstTab = index - 1;
}

void TabMenuWindow::init()
{
    // No list exists yet, so only the flag is set; setListsFocused() passes it on at the end.
    mListFocused = !mTabBarFocus;
    initTab();
    // Best-of is the default only on a start with neither a requested tab nor restored states. If
    // its switch is off, tabIndexOf() returns -1 and the general fallback applies.
    if (mStartTab < 0 && mTabStates.empty() && !gBestEmuList.empty())
        mStartTab = TAB_BESTS;
    int start = mStartTab >= 0 ? tabIndexOf(mStartTab) : -1;
    if (start >= 0) {
        mCurTab = start;
        chooseFirstTabFor(start);
    } else if (mCurTab < 0 || mFirstTab < 0) {
        // A start tab that is turned off lands here as well.
        mCurTab = 1;
        mFirstTab = 0;
    }
    // The fallback index 1 needs a second tab; when Settings is the only one, this brings it back
    // to 0.
    if (mCurTab >= static_cast<int>(mTabs.size()))
        mCurTab = 0;
    // A saved first tab that the bar cannot show with the current one comes
    // from an older tab set or an edited file: the bar is laid out afresh.
    if (mFirstTab < 0 || mFirstTab > mCurTab || mCurTab >= mFirstTab + mVisibleTabs)
        chooseFirstTabFor(mCurTab);
    setListsFocused(mListFocused);
    activateShownLobby();
}

void TabMenuWindow::activateShownLobby()
{
    // A menu started again after a game, or a rebuilt bar, lands on the
    // lobby without a tab change: it listens all the same.
    if (currentTabTitle() == TAB_NETPLAY && currentList())
        currentList()->activate(true);
}

// mTabs is cleared without deleting its lists, so a rebuild has to call deinitTab() first, as
// handleSdcard() does.
void TabMenuWindow::initTab()
{
    mFlags = TabFlags::current();
    mTabs.clear();
    for (int title : shownTabTitles()) {
        ListMenu *list = nullptr;
        // Settings and Netplay get their pages here because initContent() has no case for them.
        if (title == TAB_SETTINGS) {
            list = newSettingsIconPage();
            oprintf("inittab setting tabitem.tabmenu=%p\n", static_cast<void *>(list));
        }
        if (title == TAB_NETPLAY)
            list = newNetplayTabPage();
        mTabs.push_back({title, list});
    }
    // Content comes before positions, since applySavedPositions() skips a tab whose list is still
    // null.
    initContent();
    applySavedPositions();
    // Keeps the index inside a tab set that shrank: with 6 tabs left, 7 becomes 5. An unset -1
    // passes through for init() to resolve.
    if (mCurTab >= static_cast<int>(mTabs.size()))
        mCurTab = static_cast<int>(mTabs.size()) - 1;
}

// A tab that already has a list is skipped, so a caller that wants fresh cells must delete the old
// list and set the pointer to null first.
void TabMenuWindow::initAppContent()
{
    int style = GetKeyShm(&gShmInfo, SLOT_MENU_STYLE_L1);
    for (TabItem &tab : mTabs) {
        if (tab.title != TAB_APPS || tab.tabmenu)
            continue;
        mAppIndex.clear();
        IconMenu *menu = newTabIconMenu(style);
        addAppCells(menu, gAppList, kKindApp, style, false, &mAppIndex);
        tab.tabmenu = menu;
        oprintf("app tabitem.tabmenu=%p\n", static_cast<void *>(menu));
    }
}

void TabMenuWindow::initContent()
{
    int style = GetKeyShm(&gShmInfo, SLOT_MENU_STYLE_L1);
    for (TabItem &tab : mTabs) {
        if (tab.tabmenu)
            continue;
        IconMenu *menu = nullptr;
        switch (tab.title) {
        case TAB_APPS:
            // This stores the list in the tab itself; menu stays null, so the assignment after the
            // switch does not overwrite it.
            initAppContent();
            break;
        case TAB_PORTS:
            mPortIndex.clear();
            menu = newTabIconMenu(style);
            addAppCells(menu, gPortList, kKindPort, style, false, &mPortIndex);
            oprintf("app tabitem.tabmenu=%p\n", static_cast<void *>(menu));
            break;
        case TAB_GAMES:
            mGameIndex.clear();
            menu = newTabIconMenu(style);
            addEmuCells(menu, gEmuList, style, false, &mGameIndex);
            oprintf("game tabitem.tabmenu=%p\n", static_cast<void *>(menu));
            break;
        case TAB_BESTS:
            mBestIndex.clear();
            menu = newBestsStrip(gBestEmuList, &mBestIndex);
            oprintf("best tabitem.tabmenu=%p\n", static_cast<void *>(menu));
            break;
        case TAB_FAVORITES:
        case TAB_RECENT:
            tab.tabmenu = newLibraryList(tab.title);
            oprintf("fav tabitem.tabmenu=%p\n", static_cast<void *>(tab.tabmenu));
            break;
        default:
            break;
        }
        if (menu)
            tab.tabmenu = menu;
    }
    mThemePath = currentTheme();
}

// Any title other than TAB_FAVORITES yields the recent list, so this is meant for those two tabs
// only. The caller owns the result.
ListMenu *TabMenuWindow::newLibraryList(int title)
{
    TextMenu *list = title == TAB_FAVORITES ? create_favourite_menu() : create_recentlist_menu();
    if (list) {
        list->mLRPaging = false;
        list->mWrap = false;
    }
    return list;
}

void TabMenuWindow::refreshLibraryLists()
{
    // The store installed or removed an app: the Apps tab's cells point at
    // the items it replaced, which live until the tab is rebuilt here.
    if (gAppListChanged.exchange(false)) {
        for (TabItem &tab : mTabs) {
            if (tab.title != TAB_APPS)
                continue;
            // The cursor is remembered as a position, not as an app, so after an install or
            // removal it may rest on a different one.
            const int cursor = tab.tabmenu ? tab.tabmenu->mCurrPos : 0;
            delete tab.tabmenu;
            tab.tabmenu = nullptr;
            initAppContent();
            if (tab.tabmenu) {
                tab.tabmenu->restorePos(cursor, 0, 0);
                tab.tabmenu->mFocused = mListFocused;
            }
        }
        // Must follow the loop: the old cells point at the retired items until their list has been
        // deleted.
        releaseRetiredApps();
    }
    for (TabItem &tab : mTabs) {
        std::atomic<bool> *changed = tab.title == TAB_FAVORITES ? &gFavoriteChanged
                        : tab.title == TAB_RECENT  ? &gRecentListChanged
                                                   : nullptr;
        if (!changed)
            continue;
        // Runs whether or not the flag is set, and before it is read, so a change signalled here
        // is handled in the same pass. The cast holds because newLibraryList() creates this tab's
        // list as a TextMenu.
        if (tab.title == TAB_FAVORITES && tab.tabmenu)
            removeMarkedFavourites(static_cast<TextMenu *>(tab.tabmenu));
        if (!*changed)
            continue;
        // The flag is cleared before the list is rebuilt, so a change arriving meanwhile sets it
        // again and leads to another rebuild.
        oprintf(tab.title == TAB_FAVORITES ? "refresh favorite\n" : "refresh recent playlist\n");
        *changed = false;
        const int cursor = tab.tabmenu ? tab.tabmenu->mCurrPos : 0;
        delete tab.tabmenu;
        tab.tabmenu = newLibraryList(tab.title);
        if (tab.tabmenu) {
            tab.tabmenu->restorePos(cursor, 0, 0);
            tab.tabmenu->mFocused = mListFocused;
        }
    }
}

void TabMenuWindow::applySavedPositions()
{
    // Saved states carry no titles and are matched by place, so a different count means they
    // belong to another set of tabs.
    if (mTabStates.size() != mTabs.size())
        return;
    bool strip = GetKeyShm(&gShmInfo, SLOT_MENU_STYLE_L1) == kMenuStyleStrip;
    for (size_t i = 0; i < mTabs.size(); ++i) {
        ListMenu *list = mTabs[i].tabmenu;
        const TabState &state = mTabStates[i];
        if (!list || mTabs[i].title == TAB_RECENT)
            continue;
        // All three values are needed; an entry saved with only currpos keeps its -1 values and is
        // skipped here.
        if (state.currpos >= 0 && state.pagestart >= 0 && state.pageend >= 0)
            list->restorePos(state.currpos, state.pagestart, state.pageend);
        int title = mTabs[i].title;
        if (strip && state.focusidx >= 0 && (title == TAB_BESTS || title == TAB_GAMES || title == TAB_APPS)) {
            auto *icons = static_cast<IconMenu *>(list);
            // A slot saved under a wider layout is ignored: with 4 columns only 0 to 3 are
            // accepted.
            if (state.focusidx < icons->mCols)
                icons->mStripSlot = state.focusidx;
        }
    }
}

void TabMenuWindow::deinitTab()
{
    for (TabItem &tab : mTabs) {
        delete tab.tabmenu;
        tab.tabmenu = nullptr;
    }
    // mCurTab and mFirstTab are kept, so a following initTab() comes back to the same place in the
    // bar.
    mTabs.clear();
    mEditTab = -1;
}

void TabMenuWindow::initTabIdxByContentStr(int title, bool focusTabBar)
{
    int index = tabIndexOf(title);
    if (index >= 0) {
        mCurTab = index;
        chooseFirstTabFor(index);
    }
    // The focus is applied even when the title is not among the tabs and the current tab stays as
    // it was.
    setListsFocused(!focusTabBar);
}

void TabMenuWindow::saveState(cJSON *obj)
{
    cJSON_AddNumberToObject(obj, "tabidx", mCurTab);
    cJSON_AddNumberToObject(obj, "tabstartidx", mFirstTab);
    cJSON *states = cJSON_AddArrayToObject(obj, "tabstate");
    bool strip = GetKeyShm(&gShmInfo, SLOT_MENU_STYLE_L1) == kMenuStyleStrip;
    for (TabItem &tab : mTabs) {
        cJSON *state = cJSON_CreateObject();
        // Every tab adds an entry, even an empty one, because the states are matched to tabs by
        // place when read back.
        cJSON_AddItemToArray(states, state);
        ListMenu *list = tab.tabmenu;
        if (!list)
            continue;
        // A list about to be rebuilt from its file starts at its top.
        if ((tab.title == TAB_FAVORITES && gFavoriteChanged) || (tab.title == TAB_RECENT && gRecentListChanged)) {
            cJSON_AddNumberToObject(state, "currpos", 0);
            continue;
        }
        cJSON_AddNumberToObject(state, "currpos", list->mCurrPos);
        cJSON_AddNumberToObject(state, "pagestart", list->mPageStart);
        cJSON_AddNumberToObject(state, "pageend", list->mPageEnd);
        if (strip && (tab.title == TAB_BESTS || tab.title == TAB_GAMES || tab.title == TAB_APPS) && mEditTab < 0)
            cJSON_AddNumberToObject(state, "focusidx", static_cast<IconMenu *>(list)->mStripSlot);
    }
}

// A missing number leaves the member unchanged. Values are taken as they come; init() and
// initTab() bring the tab indexes into range.
void TabMenuWindow::restoreState(cJSON *obj)
{
    const cJSON *tab = jsonGetItem(obj, "tabidx");
    if (cJSON_IsNumber(tab))
        mCurTab = tab->valueint;
    const cJSON *first = jsonGetItem(obj, "tabstartidx");
    if (cJSON_IsNumber(first))
        mFirstTab = first->valueint;
    const cJSON *element = nullptr;
    cJSON_ArrayForEach(element, jsonGetItem(obj, "tabstate"))
    {
        TabState state;
        const cJSON *pos = jsonGetItem(element, "currpos");
        const cJSON *start = jsonGetItem(element, "pagestart");
        const cJSON *end = jsonGetItem(element, "pageend");
        // Taken together or not at all, so a partial position stays at -1 and is not applied.
        if (cJSON_IsNumber(pos) && cJSON_IsNumber(start) && cJSON_IsNumber(end)) {
            state.currpos = pos->valueint;
            state.pagestart = start->valueint;
            state.pageend = end->valueint;
        }
        const cJSON *focus = jsonGetItem(element, "focusidx");
        if (cJSON_IsNumber(focus))
            state.focusidx = focus->valueint;
        mTabStates.push_back(state);
    }
}
