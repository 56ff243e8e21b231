// The generic list window: its title, its saved state, the emulator grid
// and the context menus of a game list.
#include "app_window_test.h"
#include "list_test_support.h"

#include "deskui/app/app_setup.h"
#include "deskui/app/menu_window.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/icon_menu.h"
#include "deskui/shell/list_popup.h"
#include "deskui/shell/list_page_registry.h"
#include "deskui/shell/text_menu.h"
#include "deskui/shell/text_menu_item.h"
#include "deskui/shell/window_registry.h"
#include "deskui/shell/window_state.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <cstring>
#include <memory>

namespace {

using shelltest::pressButton;
// Button number handed to pressButton; the tests below expect it to come back as CODE_MENU.
constexpr int kButtonMenu = 8;

// Fixture with three emulators in gEmuList, which the tests address by index: 0 and 2 have launch
// scripts, 1 has an empty one.
class ListWindow : public AppWindowTest {
protected:
    // The base set-up comes first because it registers the application. The catalogue is then
    // filled before useOwnStack, which expects it to be in place.
    void SetUp() override
    {
        AppWindowTest::SetUp();
        listtest::setConfirmSwap(0);
        clearEmusApps();
        // The third script is the first plus one character, so matching by prefix would pick the
        // wrong emulator. The empty one would be found by an empty saved string if emptiness were
        // not ruled out.
        for (const char *launch : {"/mnt/SDCARD/Emus/FC/launch.sh", "", "/mnt/SDCARD/Emus/FC/launch.sh2"}) {
            auto emu = std::make_unique<EmuItem>();
            emu->label = launch;
            emu->launch = launch;
            emu->rompath = "/mnt/SDCARD/Roms/FC";
            emu->background = "bg-of-" + std::string(launch);
            gEmuList.push_back(std::move(emu));
        }
        useOwnStack();
    }

    // The JSON tree is freed before the caller checks anything, so what the window keeps must not
    // point into it. A failed ASSERT here returns from this helper alone, and the calling test
    // goes on.
    static void restore(MenuWindow &window, const char *json)
    {
        cJSON *state = cJSON_Parse(json);
        ASSERT_NE(state, nullptr) << json;
        window.restoreState(state);
        cJSON_Delete(state);
    }
};

// A number as first argument is looked up as a label, a string is taken as it stands. A line break
// in a label becomes a space, and an empty string or label 214 falls back to the application's
// name.
TEST_F(ListWindow, TheTitle)
{
    MenuWindow named(134, 36, nullptr);
    EXPECT_EQ(named.titleText(), "Search");
    MenuWindow twoLines(58, 36, nullptr); // "SD space low\n%dM left"
    EXPECT_EQ(twoLines.titleText(), "SD space low %dM left");
    MenuWindow text("FC", 23, nullptr);
    EXPECT_EQ(text.titleText(), "FC");
    MenuWindow none("", 23, nullptr);
    EXPECT_EQ(none.titleText(), "ORVANI");
    MenuWindow noTitle(214, 23, nullptr);
    EXPECT_EQ(noTitle.titleText(), "ORVANI");
    MenuWindow search("FC", 23, nullptr);
    // A search text replaces the window's own title: "FC" no longer shows.
    search.mSearchStr = "mario";
    EXPECT_EQ(search.titleText(), "Search:mario");
}

// A bad or missing member leaves its own field at the default and does not stop the others. In the
// last row "ppath" is a number and is dropped, while "searchstr" beside it is still taken.
TEST_F(ListWindow, RestoringTakesEachMemberOnItsOwn)
{
    struct Case {
        const char *json;
        int pos, start, end;
        int emulator; // index in gEmuList, -1 none
        const char *ppath;
        const char *search;
    } table[] = {
        {R"({"currpos":3,"pagestart":2,"pageend":7})", 3, 2, 7, -1, "", ""},
        // All three positions or none.
        {R"({"currpos":3,"pagestart":2})", 0, 0, 0, -1, "", ""},
        {R"({"currpos":3,"pagestart":2,"pageend":"7"})", 0, 0, 0, -1, "", ""},
        // The emulator by its exact launch script: not a longer one, never
        // one without a script.
        {R"({"emulaunch":"/mnt/SDCARD/Emus/FC/launch.sh"})", 0, 0, 0, 0, "", ""},
        {R"({"emulaunch":"/mnt/SDCARD/Emus/FC/launch.sh2"})", 0, 0, 0, 2, "", ""},
        {R"({"emulaunch":"/mnt/SDCARD/Emus/GBA/launch.sh"})", 0, 0, 0, -1, "", ""},
        {R"({"emulaunch":""})", 0, 0, 0, -1, "", ""},
        {R"({"emulaunch":5})", 0, 0, 0, -1, "", ""},
        // A sub-folder must stay below the ROM folder.
        {R"({"ppath":"Hacks"})", 0, 0, 0, -1, "Hacks", ""},
        {R"({"ppath":"../../etc"})", 0, 0, 0, -1, "", ""},
        {R"({"ppath":"/etc"})", 0, 0, 0, -1, "", ""},
        {R"({"searchstr":"mario","ppath":3})", 0, 0, 0, -1, "", "mario"},
    };
    for (const Case &c : table) {
        // A new window per row, so that values restored by one row cannot hide a failure in the
        // next.
        MenuWindow window("", 23, nullptr);
        restore(window, c.json);
        EXPECT_EQ(window.mSavedPos, c.pos) << c.json;
        EXPECT_EQ(window.mSavedPageStart, c.start) << c.json;
        EXPECT_EQ(window.mSavedPageEnd, c.end) << c.json;
        // Index -1 must not reach the vector. The check after it compares pointers, so an equal
        // copy of the emulator would not pass.
        EmuItem *want = c.emulator < 0 ? nullptr : gEmuList[c.emulator].get();
        EXPECT_EQ(window.mData, want) << c.json;
        if (want) {
            EXPECT_EQ(window.mBackground, want->background) << c.json;
        }
        EXPECT_EQ(window.mPPath, c.ppath) << c.json;
        EXPECT_EQ(window.mSearchStr, c.search) << c.json;
    }
}

// Saves a window with an emulator, a sub-folder and a list position, then restores it into a
// window that starts with an empty title and no data.
TEST_F(ListWindow, SavedStateRoundTrip)
{
    MenuWindow window("FC", 23, gEmuList[0].get());
    window.mPPath = "Hacks";
    auto *list = new TextMenu(nullptr, nullptr, 6, 0);
    listtest::fillRows(*list, 20);
    // Row 9 on the page from 6 to 11: three different numbers, so two of them swapped on the way
    // would show.
    list->restorePos(9, 6, 11);
    window.mList = list;
    cJSON *state = cJSON_CreateObject();
    window.saveState(state);
    MenuWindow back("", 23, nullptr);
    back.restoreState(state);
    cJSON_Delete(state);
    EXPECT_EQ(back.mData, gEmuList[0].get());
    EXPECT_EQ(back.mPPath, "Hacks");
    EXPECT_EQ(back.titleText(), "Hacks");
    EXPECT_EQ(back.mSavedPos, 9);
    EXPECT_EQ(back.mSavedPageStart, 6);
    EXPECT_EQ(back.mSavedPageEnd, 11);
    // Leaving the list records its row under the folder's key.
    EXPECT_EQ(window.positionKey(), "/mnt/SDCARD/Roms/FC/Hacks");
}

// Type 23 without an emulator builds no list in init, so drawing and keys have to cope with a null
// mList.
TEST_F(ListWindow, WithoutAListOnlyBackLeaves)
{
    MenuWindow window("", 23, nullptr);
    window.init();
    ASSERT_EQ(window.mList, nullptr);
    window.draw();
    auto code = [&](int button) { return pressButton(window, button); };
    EXPECT_EQ(code(0), CODE_BACK);
    // The swap setting decides which button means back: 0 while it is off, 1 once it is on. A
    // result of -1 means the press gave no code.
    EXPECT_EQ(code(1), -1);
    listtest::setConfirmSwap(1);
    EXPECT_EQ(code(1), CODE_BACK);
    // Put back because the setting outlives this test.
    listtest::setConfirmSwap(0);
}

// A page layer plugs in by window type: a window of its own, or a list
// inside the generic list window with its own context menu. Icon cells and
// saved stacks then build them; other types stay plain list windows.
namespace pages {
int sMenus = 0;
// Copy of the context buildRows last received, so that the test can see what a page builder is
// given.
ListPageContext sLastPage;

// Adds nothing to MenuWindow; it exists so that dynamic_cast can tell a window made by the factory
// from a plain one.
class PageWindow : public MenuWindow {
public:
    using MenuWindow::MenuWindow;
};

OrvanisWindow *makePageWindow(const WindowRequest &request)
{
    return new PageWindow(request.titleId, request.type, request.data);
}

ListMenu *buildRows(const ListPageContext &page)
{
    sLastPage = page;
    auto *menu = new TextMenu(nullptr, nullptr, 6, 0);
    listtest::fillRows(*menu, 3);
    return menu;
}

void countMenu(const ListPageContext &, ListMenu *)
{
    ++sMenus;
}
} // namespace pages

TEST_F(ListWindow, PagesOfOtherLayersOpenFromTheirCellsAndSavedStacks)
{
    // The test's own pages in place of those the page layers register.
    clearListPages();
    registerWindowType(37, pages::makePageWindow);
    // Type 37 now has its own window class and 36 its own list. Type 99, used below, is left
    // unregistered and must give a plain window without a list.
    registerListPage(36, {pages::buildRows, pages::countMenu});
    // Its address alone matters: it must travel from the cell to the page context.
    int data = 0;
    struct {
        int kind;
        bool ownClass;
        int rows;
    } table[] = {{37, true, -1}, {36, false, 3}, {99, false, -1}};
    for (const auto &row : table) {
        IconMenuItem cell(142, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, row.kind, &data, false,
                          "bg", "", "");
        ASSERT_EQ(openListWindowOfCell(&cell), 0) << row.kind;
        auto *window = dynamic_cast<MenuWindow *>(mStack.back());
        ASSERT_NE(window, nullptr) << row.kind;
        EXPECT_EQ(window->mType, row.kind);
        EXPECT_EQ(dynamic_cast<pages::PageWindow *>(window) != nullptr, row.ownClass) << row.kind;
        EXPECT_EQ(window->mList ? window->mList->getListNum() : -1, row.rows) << row.kind;
    }
    // Type 36 is the only row that reaches buildRows, so its context is still the last one
    // although 99 was opened afterwards. This has to be read before the stack is freed, as it is
    // compared with the window at index 1.
    EXPECT_EQ(pages::sLastPage.type, 36);
    EXPECT_EQ(pages::sLastPage.data, &data);
    EXPECT_EQ(pages::sLastPage.window, mStack[1]);
    freeWindows(mStack);

    // The list page's MENU is its own.
    MenuWindow listed(142, 36, nullptr);
    listed.init();
    EXPECT_EQ(pressButton(listed, kButtonMenu), CODE_MENU);
    EXPECT_EQ(pages::sMenus, 1);

    // A saved stack builds the same classes.
    WindowStack restored;
    // Position 2 on a page from 0 to 2 fits the three rows of buildRows, so it must survive
    // unchanged.
    const char *saved = R"({"list":[{"title":142,"type":37},{"title":142,"type":36,"currpos":2,"pagestart":0,"pageend":2}]})";
    EXPECT_EQ(restoreWindowsFromText(saved, strlen(saved), restored, nullptr), 2);
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_NE(dynamic_cast<pages::PageWindow *>(restored[0]), nullptr);
    auto *restoredList = dynamic_cast<MenuWindow *>(restored[1]);
    ASSERT_NE(restoredList, nullptr);
    ASSERT_NE(restoredList->mList, nullptr);
    EXPECT_EQ(restoredList->mList->mCurrPos, 2);
    freeWindows(restored);
    // The test's registrations go before the application's are put back; in the other order the
    // clearing would wipe those too.
    clearWindowRegistry();
    clearListPages();
    setUpApplication();
}

// The emulator without a launch script gets a cell as well. A cell carries kind 23, the game list,
// and its emulator as data.
TEST_F(ListWindow, TheEmulatorGridHasACellPerEmulator)
{
    MenuWindow window(0, MENU_TYPE_EMU_GRID, nullptr);
    window.init();
    ASSERT_NE(window.mList, nullptr);
    EXPECT_EQ(window.mList->getListNum(), 3);
    auto *cell = static_cast<IconMenuItem *>(window.mList->getItemByIndex(1));
    EXPECT_EQ(cell->mKind, 23);
    EXPECT_EQ(cell->mData, gEmuList[1].get());
}

// MENU on a game list: the rows follow the cursor row and the search.
TEST_F(ListWindow, TheContextMenuOfAGameList)
{
    // The height is 60 per label and the popup is centred on 360: five labels give 300 and y = 360
    // - 150 = 210. The background's number is the label count plus one. A search drops 54 and 134;
    // a folder keeps just those two.
    struct Case {
        const char *what;
        bool gameRow;
        const char *search;
        std::vector<int> labels;
        int y, height;
        const char *background;
    } table[] = {
        {"a game without search", true, "", {54, 51, 55, 110, 134}, 210, 300, "skin/bg-menu-06.png"},
        {"a game in a search", true, "mario", {51, 55, 110}, 270, 180, "skin/bg-menu-04.png"},
        {"a folder without search", false, "", {54, 134}, 300, 120, "skin/bg-menu-03.png"},
        {"a folder in a search", false, "mario", {}, 0, 0, ""},
    };
    for (const Case &c : table) {
        MenuWindow window("FC", 23, gEmuList[0].get());
        auto *list = new TextMenu(nullptr, nullptr, 6, 0);
        // The search is set on the list and not on the window, whose own mSearchStr stays empty
        // here.
        list->mSearchStr = c.search;
        // Stands in for a row's action; showmenu tells the window whether the cursor is on a game
        // or a folder.
        struct GameRow : listtest::RecordingAction {
            bool game;
            explicit GameRow(bool g) : RecordingAction(0), game(g) {}
            bool showmenu() override { return game; }
        };
        list->mItemList.push_back(new TextMenuItem("row", nullptr, new GameRow(c.gameRow), true));
        window.mList = list;
        // Reset so that the case which opens nothing does not see the labels of the case before.
        gLastListPopup = ShownPopup();
        EXPECT_EQ(pressButton(window, kButtonMenu), CODE_MENU) << c.what;
        EXPECT_EQ(gLastListPopup.labels, c.labels) << c.what;
        if (!c.labels.empty()) {
            EXPECT_EQ(gLastListPopup.title, 1) << c.what;
            EXPECT_EQ(gLastListPopup.y, c.y) << c.what;
            EXPECT_EQ(gLastListPopup.height, c.height) << c.what;
            EXPECT_EQ(gLastListPopup.background, c.background) << c.what;
            ASSERT_EQ(mStack.size(), 1u) << c.what;
        } else {
            EXPECT_TRUE(mStack.empty()) << c.what;
        }
        freeWindows(mStack);
    }
    // An empty game list opens nothing.
    MenuWindow empty("FC", 23, gEmuList[0].get());
    empty.mList = new TextMenu(nullptr, nullptr, 6, 0);
    gLastListPopup = ShownPopup();
    EXPECT_EQ(pressButton(empty, kButtonMenu), CODE_MENU);
    EXPECT_TRUE(mStack.empty());
    // -1 is the title of a fresh ShownPopup, so no popup has filled it in, although the key still
    // returned CODE_MENU.
    EXPECT_EQ(gLastListPopup.title, -1);
}

} // namespace
