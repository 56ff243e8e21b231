#pragma once
// The generic list window: every list page that is not the home tab window.
// Its init builds the list of its window type; it draws the common frame
// with the list on top, opens the context menu of its type on MENU and keeps
// the list position with the saved window stack.
#include "deskui/shell/list_menu.h"
#include "deskui/shell/list_page_registry.h"
#include "deskui/shell/lru_cache.h"
#include "deskui/shell/window.h"

#include <string>

// Window types the generic list window builds a list for.
enum MenuWindowType {
    MENU_TYPE_EMU_GRID = 1,
    MENU_TYPE_FILE_BROWSER = 4,
    MENU_TYPE_ROM_LIST = 23,
    MENU_TYPE_STORE_FRONT = 30,
    MENU_TYPE_STORE_LIST = 31,
    MENU_TYPE_ZONE_PICKER = 43,
};

class MenuWindow : public OrvanisWindow {
public:
    ListMenu *mList = nullptr; // owned
    int mSavedPos = 0;
    int mSavedPageStart = 0;
    int mSavedPageEnd = 0;
    void *mData = nullptr; // not owned: the EmuItem of a ROM list
    std::string mPPath;
    std::string mTitleText;
    std::string mSearchStr;
    int mMenuStyle;
    LRUCache mSurfaceCache;
    std::string mThemePath;
    std::string mBackground;
    std::string mThemeColour;
    std::string mLedEffect;

    MenuWindow(const char *title, int type, void *data);
    MenuWindow(int titleId, int type, void *data);
    ~MenuWindow() override;

    int eventHandling() override;
    int draw() override;
    void quit() override;
    void init() override;
    void saveState(cJSON *obj) override;
    void restoreState(cJSON *obj) override;
    void refresh() override;
    ListMenu *shownList() override { return mList; }

    // The title the top bar shows ("ORVANI" for the logo).
    std::string titleText() const;
    // The key of the list position store for a ROM list.
    std::string positionKey() const;

private:
    void buildList();
    ListPageContext pageContext();
    void buildEmuGrid();
    void buildRomList();
    void buildFileBrowser();
    void openContextMenu();
    void openRomListMenu();
};

// A list window for an icon cell: its title, kind and data, with the cell's
// background strings; built, initialised and pushed. 0.
struct IconMenuItem;
int openListWindowOfCell(IconMenuItem *item);
