#pragma once
// The two search windows: the on-screen keyboard beside a result list that
// is searched again on every key. SingleDBSearchWindow (type 46) searches
// one emulator's games, MultipleDBSearchWindow (type 34) every emulator's.
#include "deskui/library/db_cached_text_menu.h"
#include "deskui/library/model/emu_item.h"
#include "deskui/library/model/search_initials_ahead.h"
#include "deskui/library/multi_db_cached_text_menu.h"

#include "deskui/shell/action.h"
#include "deskui/shell/ime_widget.h"
#include "deskui/shell/orvani_surface.h"
#include "deskui/shell/window.h"

#include <string>

// The keyboard of both search windows.
ImeResource searchImeResource();

// What both search windows share: the keyboard on the left and the result
// list right of it, the focus passing between them at the edges, MENU on a
// game row, the keyboard background, and the search text and list position
// kept with the window stack. The windows below differ in their list, its
// key handling, their title and what they save beside.
template <class List> class SearchWindow : public OrvanisWindow {
public:
    ~SearchWindow() override;

    int eventHandling() override;
    int draw() override;
    void quit() override {}
    void init() override {}
    void saveState(cJSON *obj) override;
    void restoreState(cJSON *obj) override;
    void refresh() override;

    // What one code does (eventHandling feeds it).
    int handleCode(int code);
    List *list() const { return mList; }
    ListMenu *shownList() override { return mList; }
    ImeWidget *keyboard() const { return mKeyboard; }
    bool keyboardFocused() const { return mKeyboardFocused; }

protected:
    SearchWindow(int title, int type, int keyboardTitle);

    // Takes over a new result list and the keyboard's action that searches
    // it, dropping the old ones; the focus stays where it is.
    void setList(List *list, Action *refresh);
    // A saved "searchstr" goes into the keyboard and is searched, then the
    // three saved positions, when all are numbers, are restored.
    void restoreSearch(cJSON *obj);

    virtual std::string titleText() const = 0;
    // The list's own handling of one code while it has the focus.
    virtual int listCode(int code) = 0;
    virtual void searchList(const char *text) = 0;
    // The kind "Add To Favorites" gives a row with this action.
    virtual int favouriteKind(const Action &rowAction) const = 0;

    // The screen background strings (empty: the theme's own).
    std::string mBgImage, mBgColour, mBgEffect;

private:
    void setFocus(bool keyboard);
    void openRowMenu();

    List *mList = nullptr;
    Action *mRefresh = nullptr;
    ImeWidget *mKeyboard;
    bool mKeyboardFocused = true;
    OrvaniSurface *mKeyboardBg;
};

class SingleDBSearchRefreshAction : public Action {
public:
    explicit SingleDBSearchRefreshAction(DBCachedTextMenu *list) : mList(list) { mWinType = 46; }
    int dowork(void *text) override;

private:
    DBCachedTextMenu *mList;
};

class SingleDBSearchWindow : public SearchWindow<DBCachedTextMenu> {
public:
    static constexpr int kTitle = 134;

    SingleDBSearchWindow(int title, int type, const char *keyPrefix, EmuItem *emu, const std::string &search);

    void saveState(cJSON *obj) override;
    void restoreState(cJSON *obj) override;

    EmuItem *emu() const { return mEmu; }
    const std::string &name() const { return mName; }

private:
    std::string titleText() const override;
    int listCode(int code) override;
    void searchList(const char *text) override;
    int favouriteKind(const Action &rowAction) const override;

    void buildList(const char *keyPrefix);
    void prepareList();

    EmuItem *mEmu;
    std::string mName;
    SearchInitialsAhead mInitialsAhead;
};

class MultiDBSearchRefreshAction : public Action {
public:
    explicit MultiDBSearchRefreshAction(MultiDBCachedTextMenu *list) : mList(list) { mWinType = 34; }
    int dowork(void *text) override;

private:
    MultiDBCachedTextMenu *mList;
};

class MultipleDBSearchWindow : public SearchWindow<MultiDBCachedTextMenu> {
public:
    static constexpr int kTitle = 212;

    MultipleDBSearchWindow();

private:
    std::string titleText() const override;
    int listCode(int code) override;
    void searchList(const char *text) override;
    int favouriteKind(const Action &rowAction) const override;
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
