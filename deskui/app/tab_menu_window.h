#pragma once
// The menu's main screen: a bar of tabs (favourites, recent, best-of,
// games, ports, apps, netplay, settings), each holding one list. It owns
// the menu style switch (START), the search across all emulators (SELECT),
// the tab context menu (MENU), the edit mode that chooses which emulators,
// apps and ports are shown, and the reaction to storage cards.
#include "deskui/shell/list_menu.h"
#include "deskui/shell/orvani_surface.h"
#include "deskui/shell/window.h"

#include <cstdint>
#include <string>
#include <vector>

// Tab ids: the UI string that names the tab.
enum TabTitle {
    TAB_GAMES = 0,
    TAB_FAVORITES = 1,
    TAB_APPS = 2,
    TAB_SETTINGS = 15,
    TAB_RECENT = 18,
    TAB_NETPLAY = 118,
    TAB_BESTS = 140,
    TAB_PORTS = 196,
};

struct TabItem {
    int title;
    ListMenu *tabmenu; // owned, null until built
};

struct TabState {
    int currpos = -1;
    int pagestart = -1;
    int pageend = -1;
    int focusidx = -1;
};

// The seven tab switches of the settings file, in tab order.
struct TabFlags {
    int favorite, recent, bests, games, ports, apps, netplay;
    static TabFlags current();
    bool operator==(const TabFlags &other) const;
    bool operator!=(const TabFlags &other) const { return !(*this == other); }
};

// The tabs shown now, in order (the navigation page builds its strip from
// the same list).
std::vector<int> shownTabTitles();

class TabMenuWindow : public OrvanisWindow {
public:
    enum BarImage { TIPS_L, TIPS_R, LIGHT_LEFT, LIGHT_MID, LIGHT_RIGHT, SEL_LEFT, SEL_MID, SEL_RIGHT, BAR_IMAGES };
    OrvaniSurface *mBarImages[BAR_IMAGES] = {};
    int mCurTab = -1;
    int mFirstTab = -1;
    std::vector<TabItem> mTabs;
    std::vector<TabState> mTabStates;
    int mVisibleTabs = 3;
    bool mListFocused = true;
    std::string mThemePath;
    uint64_t mPendingSince = 0;
    std::string mPendingBg;
    std::string mBackground;
    std::string mThemeColour;
    std::string mLedEffect;
    int mEditTab = -1;
    std::vector<int> mAppIndex;
    std::vector<int> mGameIndex;
    std::vector<int> mBestIndex;
    std::vector<int> mPortIndex;
    int mStartTab;
    bool mTabBarFocus;
    TabFlags mFlags;

    TabMenuWindow(int startTab, bool focusTabBar);
    ~TabMenuWindow() override;

    int eventHandling() override;
    int draw() override;
    void quit() override { deinitTab(); }
    void init() override;
    void saveState(cJSON *obj) override;
    void restoreState(cJSON *obj) override;
    void refresh() override;

    void initTab();
    void initContent();
    // The Netplay tab, when it is the current one, listens.
    void activateShownLobby();
    void initAppContent();
    void deinitTab();
    void initTabIdxByContentStr(int title, bool focusTabBar);
    int handleTab(int code);
    int handleSdcard(int code);

    // The current tab's id, or -1 without tabs.
    int currentTabTitle() const;
    ListMenu *currentList() const;
    ListMenu *shownList() override { return currentList(); }
    int tabIndexOf(int title) const;
    bool editing() const { return mEditTab >= 0; }
    // The visibility the catalogue had when edit mode began.
    void restoreEditVisibility();

private:
    std::vector<int> mEditSnapshot; // show flags of the edited list, in order

    void loadBarImages();
    void freeBarImages();
    void setListsFocused(bool focused);
    void chooseFirstTabFor(int index);
    void changeTab(int newTab);
    void applySavedPositions();
    // The Favorites or Recent list (null when there is nothing to list).
    ListMenu *newLibraryList(int title);
    // Drops removed favourites and rebuilds the lists whose files changed.
    void refreshLibraryLists();
    void enterEditMode();
    void leaveEditMode();
    void openTabPopup();
    void pickBackground();
    void drawTabBar();
    std::vector<int> *indexMapOf(int title);
};

// Action callbacks of the edit mode (they post 47 or 46).
int change_to_editor_mode(void *);
int save_modification(void *);
void cancel_modification();
