// The tab window and the navigation page on a small catalogue written to the
// sandbox's storage: which tabs show and which one starts, the tab moves, the
// way back to the navigation page, the menu styles, the popups, edit mode and
// the storage events.
#include "app_window_test.h"

#include "common/settings_store.h"
#include "deskui/app/app_setup.h"
#include "deskui/app/editor_providers.h"
#include "deskui/app/home_window.h"
#include "deskui/app/storage_events.h"
#include "deskui/app/tab_icon_lists.h"
#include "deskui/app/tab_menu_window.h"
#include "deskui/library/search_windows.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/icon_menu.h"
#include "deskui/shell/list_popup.h"
#include "deskui/shell/storage_mounts.h"
#include "deskui/shell/text_menu.h"
#include "deskui/shell/text_menu_item.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// Writes an emulator's config.json below the given root. The ROM and image paths stay on the card
// whichever root is used. The catalogue sees the new folder only after the next loadEmusApps.
void emulator(const std::string &root, const std::string &folder)
{
    shelltest::writeFile(root + "/" + folder + "/config.json",
                         R"({"label":")" + folder + R"(","icon":"","icontop":"icon.png","launch":"launch.sh",)"
                                                    R"("rompath":"/mnt/SDCARD/Roms/)" + folder + R"(","imgpath":"/mnt/SDCARD/Imgs/)" + folder +
                             R"(","extlist":"nes"})");
}

// The same for an application, which has no ROM folder, image folder or extensions.
void app(const std::string &root, const std::string &folder)
{
    shelltest::writeFile(root + "/" + folder + "/config.json",
                         R"({"label":")" + folder + R"(","icontop":"icon.png","launch":"launch.sh"})");
}

using shelltest::pressButton;
// These meanings of the two buttons hold while the confirm swap is 0, as SetUp leaves it.
constexpr int kButtonB = 0;
constexpr int kButtonA = 1;

std::vector<int> titlesOf(const TabMenuWindow &window)
{
    std::vector<int> titles;
    for (const TabItem &tab : window.mTabs)
        titles.push_back(tab.title);
    return titles;
}

// Fixture with three ordinary emulators, one best-of emulator and two applications. The ordinary
// ones stand in gEmuList as FC, GBA and PCE, an order the edit tests rely on.
class TabWindow : public AppWindowTest {
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        // Folders left by an earlier test would add tabs and cells, and a leftover show.json would
        // hide some, so the trees go before the new files are written.
        for (const char *path : {"/mnt/SDCARD/Emus", "/mnt/UDISK/Emus", "/mnt/SDCARD/Best", "/mnt/SDCARD/Apps",
                                 "/mnt/SDCARD/Ports", "/usr/orvani/apps"})
            shelltest::removeTree(path);
        emulator("/mnt/SDCARD/Emus", "FC");
        emulator("/mnt/SDCARD/Emus", "GBA");
        emulator("/mnt/UDISK/Emus", "PCE");
        emulator("/mnt/SDCARD/Best", "ARCADE");
        app("/mnt/SDCARD/Apps", "Music");
        app("/mnt/SDCARD/Apps", "Files");
        clearEmusApps();
        loadEmusApps();
        // The flags are globals that tests switch off, so they are set again for each test.
        gEnableFavoriteTab = gEnableRecentPlayedTab = gEnableBestsTab = gEnableRetroGameTab = 1;
        gEnablePortsTab = gEnableAppsTab = gEnableNetPlayTab = 1;
        gEnableHomeWindow = 1;
        gAllowFocusOnTab = 0;
        // The style lives in shared memory too; the test of the start key counts its cycle from
        // the grid set here.
        SetKeyShm(&gShmInfo, SLOT_MENU_STYLE_L1, kMenuStyleGrid);
        SetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP, 0);
        // A test may leave a pointer here to a tab window that its tear-down freed with the stack.
        gMainWindow = nullptr;
        useOwnStack();
    }
    void TearDown() override
    {
        AppWindowTest::TearDown();
        gEnableNetPlayTab = gEnablePortsTab = 1;
    }
};

TEST_F(TabWindow, TabsFollowTheFlagsAndTheCatalogue)
{
    // No port: no Ports tab; Settings always.
    TabMenuWindow all(-1, false);
    all.init();
    EXPECT_EQ(titlesOf(all), (std::vector<int>{1, 18, 140, 0, 2, 118, 15}));
    // The flags are read when a window builds its tabs, so they are cleared before the second
    // window is made.
    gEnableFavoriteTab = gEnableRecentPlayedTab = gEnableBestsTab = gEnableRetroGameTab = 0;
    gEnableAppsTab = gEnableNetPlayTab = 0;
    TabMenuWindow none(-1, false);
    none.init();
    EXPECT_EQ(titlesOf(none), std::vector<int>{15});
    // The only tab is current, whatever the default index would be.
    EXPECT_EQ(none.mCurTab, 0);
    ASSERT_NE(none.currentList(), nullptr);
}

// The bar shows three tabs, and the first shown is the one before the current, kept between 0 and
// count - 3. With seven tabs, title 0 at index 3 gives 2, while title 15 at index 6 would give 5
// and is held at 4.
TEST_F(TabWindow, TheFirstShownTab)
{
    struct Case {
        const char *what;
        int startTab;
        bool withBests;
        int wantTitle, wantFirst;
    } table[] = {
        {"no start tab with best-of emulators: Bests", -1, true, 140, 1},
        {"a start tab in the middle shows in the middle", 0, true, 0, 2},
        {"the first tab", 1, true, 1, 0},
        {"the last tab: the last three shown", 15, true, 15, 4},
        {"a start tab turned off: the second tab", 196, true, 18, 0},
        // From here on without best-of emulators.
        {"no start tab without them: the second tab", -1, false, 18, 0},
    };
    for (const Case &c : table) {
        // The folder is not put back, so a case that needs best-of emulators must stand before the
        // first one without them.
        if (!c.withBests) {
            shelltest::removeTree("/mnt/SDCARD/Best");
            clearEmusApps();
            loadEmusApps();
        }
        TabMenuWindow window(c.startTab, false);
        window.init();
        EXPECT_EQ(window.currentTabTitle(), c.wantTitle) << c.what;
        EXPECT_EQ(window.mFirstTab, c.wantFirst) << c.what;
    }
}

// Walks the bar from end to end and checks that it stops at both ends instead of wrapping round.
TEST_F(TabWindow, LAndRMoveTheTabAndTheBarFollows)
{
    TabMenuWindow window(1, false);
    window.init();
    const int count = static_cast<int>(window.mTabs.size());
    window.handleTab(CODE_L); // nothing before the first
    EXPECT_EQ(window.mCurTab, 0);
    for (int i = 1; i < count; ++i) {
        window.handleTab(CODE_R);
        EXPECT_EQ(window.mCurTab, i);
        // The current tab is always among the three shown.
        EXPECT_GE(window.mCurTab, window.mFirstTab);
        EXPECT_LT(window.mCurTab, window.mFirstTab + 3);
    }
    window.handleTab(CODE_R); // nothing after the last
    EXPECT_EQ(window.mCurTab, count - 1);
    EXPECT_EQ(window.mFirstTab, count - 3);
    window.handleTab(CODE_L);
    window.handleTab(CODE_L);
    EXPECT_EQ(window.mCurTab, count - 3);
    // The bar moves before the current tab reaches its left edge. With seven tabs the current one
    // is now index 4 and the first shown 3, where a bar that moved only when it had to would still
    // begin at 4.
    EXPECT_EQ(window.mFirstTab, count - 4);
    // Left and right move tabs only while the bar has the focus.
    window.handleTab(CODE_LEFT);
    // The list has the focus here, so the left key must not change the tab.
    EXPECT_EQ(window.mCurTab, count - 3);
}

// A saved state is outside input: whatever its numbers, the bar shows the
// current tab and moving along it stays in range.
TEST_F(TabWindow, ASavedStateOutOfRangeIsClampedToTheTabs)
{
    const struct {
        const char *state;
    } table[] = {
        {R"({"tabidx":3,"tabstartidx":2147483647})"},
        {R"({"tabidx":2147483647,"tabstartidx":-2147483648})"},
        {R"({"tabidx":-5,"tabstartidx":6})"},
        {R"({"tabidx":6,"tabstartidx":0,"tabstate":[{"currpos":2147483647,"pagestart":9,"pageend":3,"focusidx":99}]})"},
    };
    for (const auto &row : table) {
        // The state is restored before init builds the tabs and is freed in between, so the window
        // has to hold the numbers itself until there are tabs to check them against.
        cJSON *state = cJSON_Parse(row.state);
        ASSERT_NE(state, nullptr);
        TabMenuWindow window(-1, false);
        window.restoreState(state);
        cJSON_Delete(state);
        window.init();
        const int count = static_cast<int>(window.mTabs.size());
        // The checks run before each press, so the first round sees the restored state itself. Two
        // presses more than there are tabs carry the walk past the last one from whatever index it
        // started.
        for (int press = 0; press < count + 2; ++press) {
            ASSERT_GE(window.mCurTab, 0) << row.state;
            ASSERT_LT(window.mCurTab, count) << row.state;
            EXPECT_GE(window.mCurTab, window.mFirstTab) << row.state;
            EXPECT_LT(window.mCurTab, window.mFirstTab + 3) << row.state;
            EXPECT_GE(window.mFirstTab, 0) << row.state;
            ListMenu *list = window.currentList();
            // A tab may have no list or an empty one, for which no cursor position could be below
            // the row count.
            if (list && list->getListNum() > 0) {
                EXPECT_LT(list->mCurrPos, list->getListNum()) << row.state;
                EXPECT_LE(list->mPageStart, list->mPageEnd) << row.state;
            }
            window.handleTab(CODE_R);
        }
    }
}

// With gAllowFocusOnTab off, one press of back leaves the window. With it on, the first press
// moves the focus to the bar and gives no code, and the second leaves.
TEST_F(TabWindow, BackReturnsToTheNavigationPage)
{
    TabMenuWindow window(0, false);
    window.init();
    EXPECT_EQ(pressButton(window, kButtonB), CODE_BACK_TO_NAVIGATION);

    // Set before the second window is made, so that it is in force from that window's init on.
    gAllowFocusOnTab = 1;
    TabMenuWindow focusing(0, false);
    focusing.init();
    EXPECT_EQ(pressButton(focusing, kButtonB), -1);
    EXPECT_FALSE(focusing.mListFocused);
    EXPECT_EQ(pressButton(focusing, kButtonB), CODE_BACK_TO_NAVIGATION);
    // Confirm on the bar gives the focus back to the list.
    pressButton(focusing, kButtonA);
    EXPECT_TRUE(focusing.mListFocused);

    // Without a navigation page back from the bar goes nowhere.
    gEnableHomeWindow = 0;
    // The same window obeys the changed flag, so it is read at the press. The first press takes
    // the focus from the list to the bar; the second would have left and now gives no code.
    EXPECT_EQ(pressButton(focusing, kButtonB), -1);
    EXPECT_EQ(pressButton(focusing, kButtonB), -1);
}

TEST_F(TabWindow, StartCyclesTheMenuStylesAndSavesEachTime)
{
    unlink("/mnt/UDISK/system.json");
    TabMenuWindow window(0, false);
    window.init();
    // One full round: SetUp starts at the grid, and the third press comes back to it.
    const int want[] = {kMenuStyleSmallGrid, kMenuStyleStrip, kMenuStyleGrid};
    for (int style : want) {
        // Deleted before each press, so a file found afterwards was written by that press and not
        // by an earlier one.
        unlink("/mnt/UDISK/system.json");
        window.handleTab(CODE_START);
        EXPECT_EQ(GetKeyShm(&gShmInfo, SLOT_MENU_STYLE_L1), style);
        cJSON *saved = cJSON_Parse(shelltest::readFile("/mnt/UDISK/system.json").c_str());
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(cJSON_GetObjectItem(saved, "menustylel1")->valueint, style);
        cJSON_Delete(saved);
        // The tabs were rebuilt in the new style, on the same tab.
        auto *games = static_cast<IconMenu *>(window.currentList());
        ASSERT_NE(games, nullptr);
        // One row for the strip, two for the grid, five for the small grid. The list is asked for
        // again in each round because the rebuild replaces it.
        EXPECT_EQ(games->mRows, style == kMenuStyleStrip ? 1 : style == kMenuStyleGrid ? 2 : 5);
        EXPECT_EQ(window.currentTabTitle(), 0);
    }
}

// A count of zero or below gives an empty text instead of "0 Games", one takes the singular, and a
// null emulator is accepted.
TEST_F(TabWindow, GameCountSubLabels)
{
    EmuItem emu;
    const struct {
        int roms;
        const char *want;
    } table[] = {{-1, ""}, {0, ""}, {1, "1 Game"}, {2, "2 Games"}, {1234, "1234 Games"}};
    for (const auto &row : table) {
        emu.romsnum = row.roms;
        EXPECT_EQ(emu_gen_sublabel(&emu), row.want) << row.roms;
    }
    EXPECT_EQ(emu_gen_sublabel(nullptr), "");
}

// The sizes follow from the label count: 60 each, centred on 360. Three labels give height 180 and
// y = 360 - 90 = 270. Label 168 belongs to the item under the cursor, so the settings tab and a
// tab without a list lack it.
TEST_F(TabWindow, ThePopupOfEachTab)
{
    struct Case {
        int tab;
        std::vector<int> labels;
        int y, height;
        const char *background;
    } table[] = {
        {0, {168, 212, 54}, 270, 180, "skin/bg-menu-04.png"},
        {140, {168, 212, 54}, 270, 180, "skin/bg-menu-04.png"},
        {2, {168, 212, 54}, 270, 180, "skin/bg-menu-04.png"},
        {15, {212, 54}, 300, 120, "skin/bg-menu-03.png"},
        // The favourites list is not built yet: no cursor item.
        {1, {212, 54}, 300, 120, "skin/bg-menu-03.png"},
    };
    for (const Case &c : table) {
        TabMenuWindow window(c.tab, false);
        window.init();
        // Cleared so that a key which opens nothing cannot pass on the values of the case before.
        gLastListPopup = ShownPopup();
        window.handleTab(CODE_MENU);
        EXPECT_EQ(gLastListPopup.title, 212) << c.tab;
        EXPECT_EQ(gLastListPopup.labels, c.labels) << c.tab;
        EXPECT_EQ(gLastListPopup.y, c.y) << c.tab;
        EXPECT_EQ(gLastListPopup.height, c.height) << c.tab;
        EXPECT_EQ(gLastListPopup.background, c.background) << c.tab;
        // Must stop the test when it fails, since back() on an empty stack is undefined.
        ASSERT_FALSE(mStack.empty());
        EXPECT_EQ(mStack.back()->mType, WINDOW_TYPE_POPUP);
        freeWindows(mStack);
    }
}

struct EditCase {
    bool save;
};

// Adds the start of an edit session to the tab fixture. PCE lies on the other storage than FC and
// GBA, so that saving has two roots to write.
class EditMode : public TabWindow {
protected:
    // The Games tab in edit mode with PCE hidden beforehand.
    void editGames(TabMenuWindow &window)
    {
        // The file goes into the root PCE was read from. SetUp has already loaded the catalogue,
        // so it must be loaded again for the file to count, and that before init builds the tabs
        // from it.
        shelltest::writeFile("/mnt/UDISK/Emus/show.json", R"([{"label":"PCE","show":0}])");
        clearEmusApps();
        loadEmusApps();
        window.init();
        ASSERT_EQ(window.currentTabTitle(), 0);
        ASSERT_EQ(window.currentList()->getListNum(), 2); // PCE is hidden
        window.handleTab(CODE_ENTER_EDIT_MODE);
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(window.editing());
    }
};

TEST_F(EditMode, HiddenEntriesShowUncheckedAndSaveWritesEachRootOnce)
{
    TabMenuWindow window(0, false);
    editGames(window);
    // Fetched after edit mode has begun, when the list also holds the hidden PCE and therefore has
    // three cells instead of two.
    auto *grid = static_cast<IconMenu *>(window.currentList());
    ASSERT_EQ(grid->getListNum(), 3);
    ASSERT_NE(grid->mEditor, nullptr);
    std::vector<bool> checked;
    for (int i = 0; i < 3; ++i)
        checked.push_back(grid->mEditor->isItemChecked(static_cast<IconMenuItem *>(grid->getItemByIndex(i))));
    EXPECT_EQ(checked, (std::vector<bool>{true, true, false}));
    // Show PCE, hide FC.
    grid->mCurrPos = 2;
    // Confirm in edit mode flips the check of the cell at mCurrPos, which is set by hand here in
    // place of cursor keys.
    grid->onSelected(CODE_A);
    grid->mCurrPos = 0;
    grid->onSelected(CODE_A);
    // Both files go first, so what is read below can only come from the save.
    unlink("/mnt/SDCARD/Emus/show.json");
    unlink("/mnt/UDISK/Emus/show.json");
    save_modification(nullptr);
    SDL_Event event;
    // Saving does not end edit mode itself but queues an event for it. The test plays the event
    // loop: it takes the code from the queue and hands it to the window. An event left from before
    // would be returned instead, which is why the queue is emptied in SetUp.
    ASSERT_EQ(wait_event(&event), CODE_LEAVE_EDIT_MODE);
    window.handleTab(CODE_LEAVE_EDIT_MODE);
    EXPECT_FALSE(window.editing());
    // The tab after the colon is how cJSON prints formatted output.
    EXPECT_EQ(shelltest::readFile("/mnt/SDCARD/Emus/show.json").find("\"show\":\t0") != std::string::npos, true);
    cJSON *sd = cJSON_Parse(shelltest::readFile("/mnt/SDCARD/Emus/show.json").c_str());
    cJSON *udisk = cJSON_Parse(shelltest::readFile("/mnt/UDISK/Emus/show.json").c_str());
    ASSERT_NE(sd, nullptr);
    ASSERT_NE(udisk, nullptr);
    // A root's file lists its own emulators, shown or not: FC and GBA on the card, PCE alone on
    // the other storage.
    EXPECT_EQ(cJSON_GetArraySize(sd), 2);
    EXPECT_EQ(cJSON_GetArraySize(udisk), 1);
    EXPECT_EQ(cJSON_GetObjectItem(cJSON_GetArrayItem(udisk, 0), "show")->valueint, 1);
    cJSON_Delete(sd);
    cJSON_Delete(udisk);
    // The tab shows GBA and PCE now.
    EXPECT_EQ(window.currentList()->getListNum(), 2);
    // With FC hidden, GBA moves up to the first cell.
    EXPECT_EQ(static_cast<IconMenuItem *>(window.currentList()->getItemByIndex(0))->mTitle, "GBA");
}

TEST_F(EditMode, DiscardRestoresTheVisibilityAndWritesNothing)
{
    TabMenuWindow window(0, false);
    editGames(window);
    auto *grid = static_cast<IconMenu *>(window.currentList());
    grid->mCurrPos = 0;
    grid->onSelected(CODE_A);
    // The flip reaches the emulator in the catalogue at once, before anything is saved, so
    // discarding has to put the old value back.
    EXPECT_EQ(gEmuList[0]->show, 0);
    // The fixture's own file is removed so that the check at the end would notice a write.
    unlink("/mnt/UDISK/Emus/show.json");
    // Back in edit mode asks first.
    window.handleTab(CODE_BACK);
    // Back queues a question and does not leave. The test then clears it and calls the discard
    // function directly, in place of an answer given in the popup.
    ASSERT_EQ(gPopupList.size(), 1u);
    clearPopupList();
    cancel_modification();
    SDL_Event event;
    ASSERT_EQ(wait_event(&event), CODE_LEAVE_EDIT_MODE);
    window.handleTab(CODE_LEAVE_EDIT_MODE);
    EXPECT_FALSE(window.editing());
    EXPECT_EQ(gEmuList[0]->show, 1);
    // PCE returns to hidden: discarding restores the values from before the edit and does not
    // simply show everything.
    EXPECT_EQ(gEmuList[2]->show, 0);
    EXPECT_FALSE(shelltest::exists("/mnt/SDCARD/Emus/show.json"));
    EXPECT_FALSE(shelltest::exists("/mnt/UDISK/Emus/show.json"));
    EXPECT_EQ(window.currentList()->getListNum(), 2);
}

// A reload replaces the emulators that the edit session refers to, so the session has to end
// first, and within the same call instead of through a queued event.
TEST_F(EditMode, AStorageEventEndsEditModeBeforeTheReload)
{
    TabMenuWindow window(0, false);
    editGames(window);
    static_cast<IconMenu *>(window.currentList())->onSelected(CODE_A);
    // This file is what hid PCE. Without it the reload finds no hidden emulator, which is why
    // three cells are expected below.
    unlink("/mnt/UDISK/Emus/show.json");
    window.handleSdcard(CODE_SDCARD_MOUNTED);
    EXPECT_FALSE(window.editing());
    // The pending change is dropped, not saved.
    EXPECT_FALSE(shelltest::exists("/mnt/UDISK/Emus/show.json"));
    EXPECT_EQ(window.currentTabTitle(), 0);
    EXPECT_EQ(window.currentList()->getListNum(), 3); // nothing hidden on the reloaded card
}

TEST(StorageMounts, TheMountPointFieldMatchesExactly)
{
    // The listed points are a longer name, a folder below and another longer name of those asked
    // for. A search for the text anywhere in a line would find both wrongly.
    shelltest::writeFile("/tmp/mounts-fixture", "/dev/mmcblk0p1 /mnt/SDCARD2 vfat rw 0 0\n"
                                                "/dev/mmcblk0p2 /mnt/SDCARD/sub vfat rw 0 0\n"
                                                "/dev/root /mnt/exUDISKs ext4 rw 0 0\n"
                                                "tmpfs /tmp tmpfs rw 0 0\n");
    EXPECT_FALSE(mountPointListed("/tmp/mounts-fixture", "/mnt/SDCARD"));
    EXPECT_FALSE(mountPointListed("/tmp/mounts-fixture", "/mnt/exUDISK"));
    EXPECT_TRUE(mountPointListed("/tmp/mounts-fixture", "/mnt/SDCARD/sub"));
    EXPECT_TRUE(mountPointListed("/tmp/mounts-fixture", "/tmp"));
    // A mounts file that cannot be opened counts as not mounted.
    EXPECT_FALSE(mountPointListed("/tmp/no-such-mounts", "/tmp"));
}

TEST_F(TabWindow, CardRemovedWithoutOtherStorageClearsTheCardTabs)
{
    // Written after SetUp has loaded the catalogue, so the application becomes known only if the
    // removal reads the built-in folder again.
    app("/usr/orvani/apps", "Builtin");
    TabMenuWindow window(0, false);
    window.init();
    // The card's folders exist in the sandbox but are not mount points. The test depends on this:
    // with a storage mounted the removal would take the other path, which rebuilds the tabs.
    ASSERT_FALSE(anyStorageMounted());
    window.handleSdcard(CODE_SDCARD_REMOVED);
    for (const TabItem &tab : window.mTabs) {
        // The lobby needs no card to hear the hosts.
        if (tab.title == TAB_SETTINGS || tab.title == TAB_NETPLAY)
            EXPECT_NE(tab.tabmenu, nullptr);
        else if (tab.title == TAB_APPS)
            ASSERT_NE(tab.tabmenu, nullptr);
        else
            EXPECT_EQ(tab.tabmenu, nullptr) << tab.title;
    }
    // Only the built-in apps remain.
    int apps = window.mTabs[window.tabIndexOf(TAB_APPS)].tabmenu->getListNum();
    // Music and Files still lie in the card's folder, so a count of one shows that the folder was
    // not read again.
    EXPECT_EQ(apps, 1);
    EXPECT_EQ(gAppList.size(), 1u);
    // Drawing and keys on a tab without a list stay safe.
    window.draw();
    // There is no result to check; the key has to get through with a null list.
    window.handleTab(CODE_MENU);
}

TEST_F(TabWindow, CardRemovedWhileTheExternalStorageStaysRebuildsEverything)
{
    // Writing a file creates the folder, which must exist before something can be mounted on it.
    shelltest::writeFile("/mnt/exUDISK/.keep", "");
    // The sandbox's own mount namespace lets root mount there.
    if (mount("tmpfs", "/mnt/exUDISK", "tmpfs", 0, nullptr) != 0)
        GTEST_SKIP() << "cannot mount a stand-in external storage: " << strerror(errno);
    // Written after the mount, so it lands on the temporary file system and disappears with it.
    emulator("/mnt/exUDISK/Emus", "WS");
    TabMenuWindow window(0, false);
    window.init();
    window.handleSdcard(CODE_SDCARD_REMOVED);
    // Unmounted before the checks, so that a failed ASSERT cannot leave the mount behind for later
    // tests.
    umount("/mnt/exUDISK");
    ASSERT_EQ(window.currentTabTitle(), 0);
    ASSERT_NE(window.currentList(), nullptr);
    // The catalogue was read again, the external storage's emulator included.
    EXPECT_EQ(window.currentList()->getListNum(), 4);
}

// The search across all emulators opened from the navigation page, the tab
// window kept off the stack: a removal reloads the catalogue, so the search
// (whose rows and worker hold its emulators) is closed before.
TEST_F(TabWindow, ARemovalClosesASearchOverTheNavigationPageBeforeTheReload)
{
    mStack.push_back(new HomeWindow());
    auto *tabs = new TabMenuWindow(-1, false);
    tabs->init();
    // The tab window is reachable through this global alone, as it would be while the navigation
    // page is in front.
    gMainWindow = tabs;
    auto *search = new MultipleDBSearchWindow();
    search->init();
    mStack.push_back(search);
    handleStorageEvent(mStack, CODE_SDCARD_REMOVED);
    // The search is gone and the navigation page stays, so the event closes what depends on the
    // catalogue and not the whole stack.
    ASSERT_EQ(mStack.size(), 1u);
    EXPECT_EQ(mStack[0]->mType, WINDOW_TYPE_HOME);
    EXPECT_EQ(gMainWindow, tabs);
    // The page jobs of a search would now read freed emulators; the tab
    // window draws on what was read again.
    tabs->draw();
    // Cleared before the delete so that it does not point at freed memory. The test deletes the
    // window itself because freeing the stack in TearDown would not reach it.
    gMainWindow = nullptr;
    tabs->quit();
    delete tabs;
}

TEST_F(TabWindow, ANavigationCellOpensItsTabOnTheStack)
{
    auto *home = new HomeWindow();
    mStack.push_back(home);
    // One cell for each of the seven tabs that this catalogue and these flags give.
    ASSERT_EQ(home->cellCount(), 7);
    EXPECT_EQ(openHomeTab(TAB_APPS), 0);
    ASSERT_EQ(mStack.size(), 2u);
    auto *tabs = static_cast<TabMenuWindow *>(mStack.back());
    // Opening a tab creates the tab window, records it in gMainWindow and pushes it, so both must
    // name the same object.
    EXPECT_EQ(tabs, gMainWindow);
    EXPECT_EQ(tabs->currentTabTitle(), TAB_APPS);
    EXPECT_TRUE(tabs->mListFocused);
    // Back to the navigation page and into another tab: the same window.
    mStack.pop_back();
    EXPECT_EQ(openHomeTab(TAB_SETTINGS), 0);
    // Taking the pointer off the stack did not destroy the window; gMainWindow still held it. It
    // ends up on the stack again, where TearDown frees it.
    EXPECT_EQ(mStack.back(), tabs);
    EXPECT_EQ(tabs->currentTabTitle(), TAB_SETTINGS);
}

TEST_F(TabWindow, FavouritesPopupRemovalAndOrder)
{
    const char *file = "/mnt/SDCARD/Roms/favourite2.json";
    // A third application, so that the three favourites written below have their folders in the
    // catalogue once it is loaded again.
    app("/mnt/SDCARD/Apps", "Notes");
    clearEmusApps();
    loadEmusApps();
    // One JSON object per line, with the orders 1, 2 and 0 so that neither file order nor reversed
    // file order gives the expected Music, Files, Notes.
    shelltest::writeFile(file, "{\"label\":\"Files\",\"launch\":\"/mnt/SDCARD/Apps/Files/launch.sh\",\"type\":3,"
                               "\"order\":1}\n"
                               "{\"label\":\"Music\",\"launch\":\"/mnt/SDCARD/Apps/Music/launch.sh\",\"type\":3,"
                               "\"order\":2}\n"
                               "{\"label\":\"Notes\",\"launch\":\"/mnt/SDCARD/Apps/Notes/launch.sh\",\"type\":3,"
                               "\"sublabel\":\"x\",\"order\":0}\n");
    TabMenuWindow window(TAB_FAVORITES, false);
    window.init();
    auto *list = static_cast<TextMenu *>(window.currentList());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getListNum(), 3);
    EXPECT_EQ(list->itemAt(0)->getLabel(), "Music"); // the highest order first

    gLastListPopup = ShownPopup();
    window.handleTab(CODE_MENU);
    // With a row under the cursor two labels join the 212 and 54 of the empty tab. Four labels
    // make height 240 and y = 360 - 120 = 240.
    EXPECT_EQ(gLastListPopup.labels, (std::vector<int>{81, 79, 212, 54}));
    EXPECT_EQ(gLastListPopup.y, 240);
    EXPECT_EQ(gLastListPopup.height, 240);
    EXPECT_EQ(gLastListPopup.background, "skin/bg-menu-05.png");
    freeWindows(mStack);

    // A row marked removed goes on the next frame; the file is written
    // again from the rows left, the first with the highest order.
    list->restorePos(1, 0, 2);
    // The row above the cursor is the one removed. The cursor keeps its index 1, which now names
    // Notes, the last of the two rows left.
    static_cast<TextMenuItem *>(list->itemAt(0))->mRemoved = true;
    window.refresh();
    // Asked for again, since the refresh may have replaced the list and the old pointer must not
    // be used.
    list = static_cast<TextMenu *>(window.currentList());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getListNum(), 2);
    EXPECT_EQ(list->itemAt(0)->getLabel(), "Files");
    EXPECT_EQ(list->mCurrPos, 1);
    const std::string text = shelltest::readFile(file);
    EXPECT_EQ(text.find("Music"), std::string::npos);
    size_t files = text.find("\"Files\"");
    size_t notes = text.find("\"Notes\"");
    ASSERT_NE(files, std::string::npos);
    ASSERT_NE(notes, std::string::npos);
    EXPECT_LT(files, notes);
    // The orders are numbered anew from the rows left: two rows give 1 and 0, not the old 2. The
    // closing brace in the searched text also requires the order to be the last member of its
    // record.
    EXPECT_NE(text.find("\"order\":1}"), std::string::npos);
    EXPECT_NE(text.find("\"order\":0}"), std::string::npos);
    // The file lies outside the folders SetUp clears, so a later test would otherwise find these
    // favourites.
    unlink(file);
}

TEST_F(TabWindow, ATabTurnedOffShowsTheSettingsTab)
{
    TabMenuWindow window(TAB_GAMES, false);
    window.init();
    // Changed while the window lives: the next refresh has to notice it and build the tabs again.
    gEnableNetPlayTab = 0;
    window.refresh();
    EXPECT_EQ(window.tabIndexOf(TAB_NETPLAY), -1);
    // The Games tab still exists, yet the window goes to Settings; the test fixes this as the
    // result of a changed set of tabs.
    EXPECT_EQ(window.currentTabTitle(), TAB_SETTINGS);
    // Six tabs are left and Settings is the last, so the bar begins at 6 - 3 = 3.
    EXPECT_EQ(window.mFirstTab, static_cast<int>(window.mTabs.size()) - 3);
    // Nothing changed: the next frame keeps the tab.
    window.handleTab(CODE_L);
    window.refresh();
    // With the net play tab gone, Apps is the left neighbour of Settings. A refresh that rebuilt
    // without a change would have jumped back to Settings.
    EXPECT_EQ(window.currentTabTitle(), TAB_APPS);
}

} // namespace
