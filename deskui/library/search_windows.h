#pragma once
// The two search windows: the on-screen keyboard beside a result list that
// is searched again on every key. SingleDBSearchWindow (type 46) searches
// one emulator's games, MultipleDBSearchWindow (type 34) every emulator's.
#include "deskui/library/db_cached_text_menu.h"
#include "deskui/library/model/emu_item.h"
#include "deskui/library/multi_db_cached_text_menu.h"

#include "deskui/shell/action.h"
#include "deskui/shell/ime_widget.h"
#include "deskui/shell/orvani_surface.h"
#include "deskui/shell/window.h"

#include <string>

// The keyboard of both search windows.
ImeResource searchImeResource();

class SingleDBSearchRefreshAction : public Action {
public:
    explicit SingleDBSearchRefreshAction(DBCachedTextMenu *list) : mList(list) { mWinType = 46; }
    int dowork(void *text) override;

private:
    DBCachedTextMenu *mList;
};

class SingleDBSearchWindow : public OrvanisWindow {
public:
    static constexpr int kTitle = 134;

    SingleDBSearchWindow(int title, int type, const char *keyPrefix, EmuItem *emu, const std::string &search);
    ~SingleDBSearchWindow() override;

    int eventHandling() override;
    int draw() override;
    void quit() override {}
    void init() override {}
    void saveState(cJSON *obj) override;
    void restoreState(cJSON *obj) override;
    void refresh() override;

    // What one code does (eventHandling feeds it).
    int handleCode(int code);
    DBCachedTextMenu *list() const { return mList; }
    ListMenu *shownList() override;
    ImeWidget *keyboard() const { return mKeyboard; }
    bool keyboardFocused() const { return mKeyboardFocused; }
    EmuItem *emu() const { return mEmu; }
    const std::string &name() const { return mName; }

private:
    void buildList(const char *keyPrefix);
    void prepareList();
    void setFocus(bool keyboard);

    DBCachedTextMenu *mList = nullptr;
    SingleDBSearchRefreshAction *mRefresh = nullptr;
    ImeWidget *mKeyboard;
    bool mKeyboardFocused = true;
    std::string mBgImage, mBgColour, mBgEffect;
    OrvaniSurface *mKeyboardBg;
    EmuItem *mEmu;
    std::string mName;
};

class MultiDBSearchRefreshAction : public Action {
public:
    explicit MultiDBSearchRefreshAction(MultiDBCachedTextMenu *list) : mList(list) { mWinType = 34; }
    int dowork(void *text) override;

private:
    MultiDBCachedTextMenu *mList;
};

class MultipleDBSearchWindow : public OrvanisWindow {
public:
    static constexpr int kTitle = 212;

    MultipleDBSearchWindow();
    ~MultipleDBSearchWindow() override;

    int eventHandling() override;
    int draw() override;
    void quit() override {}
    void init() override {}
    void saveState(cJSON *obj) override;
    void restoreState(cJSON *obj) override;
    void refresh() override;

    int handleCode(int code);
    MultiDBCachedTextMenu *list() const { return mList; }
    ListMenu *shownList() override;
    ImeWidget *keyboard() const { return mKeyboard; }
    bool keyboardFocused() const { return mKeyboardFocused; }

private:
    void setFocus(bool keyboard);

    MultiDBCachedTextMenu *mList;
    MultiDBSearchRefreshAction *mRefresh;
    ImeWidget *mKeyboard;
    bool mKeyboardFocused = true;
    OrvaniSurface *mKeyboardBg;
};

// Opens the search of one emulator's games (the generic list window's
// "Search" row); 63.
class PopupSearchIME : public Action {
public:
    PopupSearchIME(int kind, EmuItem *emu) : mEmu(emu) { mWinType = kind; }
    int dowork(void *) override;

private:
    EmuItem *mEmu;
};

// Builds the missing game databases under the scanning screen, then opens
// the search across all emulators; 63.
class PopupGlobalSearchIME : public Action {
public:
    int dowork(void *) override;
};
// The same from the tab window's SELECT and the navigation page's search
// button: the window is pushed directly.
void openGlobalSearch();
