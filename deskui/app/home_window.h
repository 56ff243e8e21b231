#pragma once
#include "deskui/app/tab_menu_window.h"
#include "deskui/shell/icon_menu.h"
#include "deskui/shell/orvani_surface.h"
#include "deskui/shell/window.h"

#include <string>

// The navigation page: a strip of large icons, one per tab shown in the tab
// window, and a search button above it. Choosing a cell makes its tab
// current in the tab window and pushes that window.
class HomeWindow : public OrvanisWindow {
public:
    HomeWindow();
    ~HomeWindow() override;

    int eventHandling() override;
    int draw() override;
    void quit() override {}
    void init() override {}
    void saveState(cJSON *obj) override;
    void restoreState(cJSON *obj) override;
    void refresh() override;

    // The strip's state, for tests.
    int cursor() const { return mStrip ? mStrip->mCurrPos : 0; }
    int stripSlot() const { return mStrip ? mStrip->mStripSlot : 0; }
    int cellCount() const { return mStrip ? mStrip->getListNum() : 0; }
    bool stripFocused() const { return mGridFocused != 0; }
    IconMenu *strip() const { return mStrip; }

private:
    IconMenu *mStrip = nullptr; // owned
    int mGridFocused = 1;
    OrvaniSurface *mSearchIcon = nullptr;
    OrvaniSurface *mSearchIconFocused = nullptr;
    std::string mThemePath;
    TabFlags mFlags;

    void initMenu();
    void loadSearchIcons();
    void freeSearchIcons();
};

// Makes the tab current in the tab window (built when there is none) with
// the focus on its list and pushes that window; the navigation strip's
// cells call it. 0, or -1 without a window stack.
int openHomeTab(int tabTitle);
// Points the icon grids' choices at the tab window, the list windows and
// the app launcher.
void installIconMenuChoices();
