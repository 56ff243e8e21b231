// The windows and menus of favourites, recent list, detail window, search
// and file browser, driven with command codes (no screen).
#include "deskui/library/app_action.h"
#include "deskui/library/emu_action.h"
#include "deskui/library/favourite_actions.h"
#include "deskui/library/file_action.h"
#include "deskui/library/file_browser_menu.h"
#include "deskui/library/game_detail_window.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/handoff_file.h"
#include "deskui/library/model/library_flags.h"
#include "deskui/library/model/recent_list.h"
#include "deskui/library/model/rom_cache_db.h"
#include "deskui/library/model/search_hits_cache.h"
#include "deskui/library/search_segments.h"
#include "deskui/library/search_windows.h"
#include "library_fixture.h"
#include "inert_window.h"

#include "common/settings_store.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/list_popup.h"
#include "deskui/shell/popup_window.h"
#include "deskui/shell/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "sandbox_support.h"

namespace {

// Holds one JSON object per line. SetUp deletes it, so a test that wants favourites writes its
// own.
const std::string kFavourites = "/mnt/SDCARD/Roms/favourite2.json";

// The tests share process-wide state: the emulator, app and recent lists, the change flags and the
// pointer to the window stack. SetUp resets these and TearDown empties them again, so a test may
// rely on nothing an earlier one left behind.
class LibraryWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes googletest skip the test body, while TearDown still runs.
        ASSERT_EQ(InitKeyShm(&gShmInfo), 0);
        SetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP, 0);
        clearEmusApps();
        gRecentList.clear();
        fixture::makeDir("/mnt/SDCARD/Roms");
        unlink(kFavourites.c_str());
        unlink(HANDOFF_FILE);
        // Windows that the code under test opens land in the fixture's own stack, which is why
        // tests can count them through mStack.
        gWinList = &mStack;
        gFavoriteChanged = gRecentListChanged = false;
    }
    void TearDown() override
    {
        // Windows go first, while gWinList still points at their stack and before clearEmusApps:
        // rows and actions inside them were built with plain pointers to emulators and apps.
        freeWindows(mStack);
        gWinList = nullptr;
        clearPopupList();
        clearEmusApps();
        gRecentList.clear();
    }
    // Cuts the 17 characters of "/mnt/SDCARD/Roms/" off the folder to get the label, so
    // "/mnt/SDCARD/Roms/GBA" gives "GBA". The "Emus" prefix is equally long. A folder shorter than
    // 17 characters would make substr throw.
    EmuItem *addEmu(const std::string &folder, const std::string &launch)
    {
        auto emu = std::make_unique<EmuItem>(fixture::emulator(folder, "/mnt/SDCARD/Imgs/" + folder.substr(17)));
        emu->label = folder.substr(17);
        emu->launch = launch;
        gEmuList.push_back(std::move(emu));
        // gEmuList owns the item. The pointer survives later additions, since growing the vector
        // moves the unique_ptr and not the object, and it ends with clearEmusApps.
        return gEmuList.back().get();
    }
    // Derives the launch path from the label, so favourites and recent entries written by hand
    // must name /mnt/SDCARD/Apps/<label>/launch.sh to match the app. The description comes back
    // later as the favourite's sublabel.
    AppItem *addApp(const std::string &label)
    {
        auto app = std::make_unique<AppItem>();
        app->label = label;
        app->launch = "/mnt/SDCARD/Apps/" + label + "/launch.sh";
        app->description = "about " + label;
        gAppList.push_back(std::move(app));
        return gAppList.back().get();
    }
    // A null menu gives an empty vector, so a menu that was not built fails the comparison instead
    // of crashing the test.
    static std::vector<std::string> labels(TextMenu *menu)
    {
        std::vector<std::string> out;
        for (int i = 0; menu && i < menu->getListNum(); ++i)
            out.push_back(menu->itemAt(i)->getLabel());
        return out;
    }
    WindowStack mStack;
};

TEST_F(LibraryWindows, FavouritesMenuOrdersDropsRepeatsAndKeepsUninstalled)
{
    addEmu("/mnt/SDCARD/Roms/GBA", "/mnt/SDCARD/Emus/GBA/launch.sh");
    addApp("Music");
    // Its launch path belongs to no emulator added above, which is what makes the game count as
    // uninstalled.
    const std::string gone = "{\"label\":\"Gone\",\"launch\":\"/mnt/SDCARD/Emus/OLD/launch.sh\",\"type\":23,"
                             "\"rompath\":\"/mnt/SDCARD/Roms/OLD/g.bin\",\"imgpath\":\"\",\"order\":9}\n";
    // Music stands first in the file but has no order, while both Zelda entries have one. The menu
    // must therefore place the games ahead of the app whatever the order of the lines.
    sandbox::writeFile(kFavourites,
                       "{\"label\":\"Music\",\"launch\":\"/mnt/SDCARD/Apps/Music/launch.sh\",\"type\":3}\n" + gone +
                           "{\"label\":\"Zelda\",\"launch\":\"/mnt/SDCARD/Emus/GBA/launch.sh\",\"type\":23,"
                           "\"rompath\":\"/mnt/SDCARD/Roms/GBA/z.gba\",\"imgpath\":\"\",\"sublabel\":\"GBA\","
                           "\"order\":2}\n"
                           "{\"label\":\"Zelda\",\"launch\":\"/mnt/SDCARD/Emus/GBA/launch.sh\",\"type\":23,"
                           "\"rompath\":\"/mnt/SDCARD/Roms/GBA/other.gba\",\"imgpath\":\"\",\"order\":1}\n");
    // No repeat: the file stays as it is, the uninstalled game with it.
    const std::string before = sandbox::readFile(kFavourites);
    TextMenu *menu = create_favourite_menu();
    ASSERT_NE(menu, nullptr);
    // The two Zelda rows share label and launcher and differ in rompath (z.gba and other.gba), so
    // comparing labels alone would lose a game.
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"Zelda", "Zelda", "Music"})) << "same name, two games";
    EXPECT_EQ(menu->itemAt(0)->getSubLabel(), "GBA");
    EXPECT_TRUE(menu->itemAt(0)->isFavourite());
    EXPECT_EQ(sandbox::readFile(kFavourites), before);
    delete menu;

    // The same game twice: the second goes and the file is rewritten.
    sandbox::writeFile(kFavourites, before +
                                        "{\"label\":\"Zelda again\",\"launch\":\"/mnt/SDCARD/Emus/GBA/launch.sh\","
                                        "\"type\":23,\"rompath\":\"/mnt/SDCARD/Roms/GBA/z.gba\",\"imgpath\":\"\"}\n");
    menu = create_favourite_menu();
    ASSERT_NE(menu, nullptr);
    // The file now has five entries: Gone is not shown, and "Zelda again" has the launcher and
    // rompath of an earlier entry, which leaves three. The differing label does not save the
    // repeat.
    EXPECT_EQ(menu->getListNum(), 3);
    std::string text = sandbox::readFile(kFavourites);
    EXPECT_EQ(text.find("Zelda again"), std::string::npos);
    EXPECT_EQ(text.find("Gone"), std::string::npos) << "a rewrite writes the shown entries";
    EXPECT_NE(text.find("\"order\":2}"), std::string::npos);

    // Removing a row rewrites the file from the rows left.
    EXPECT_EQ(RemoveFavoriteAction(static_cast<TextMenuItem *>(menu->itemAt(1))).dowork(nullptr), 60);
    EXPECT_EQ(menu->getListNum(), 3) << "only marked until the tab window refreshes";
    // Removal takes two steps: the action marks the row, and this call drops the marked rows,
    // saves the file and returns how many went.
    EXPECT_EQ(removeMarkedFavourites(menu), 1);
    EXPECT_EQ(menu->getListNum(), 2);
    // The recent list is flagged too, because its rows also show whether they are favourites.
    EXPECT_TRUE(gFavoriteChanged && gRecentListChanged);
    // A second menu built from the file alone must match the rows left in the first, which proves
    // that the removal reached the disk.
    TextMenu *again = create_favourite_menu();
    EXPECT_EQ(labels(again), labels(menu));
    delete again;
    delete menu;
}

TEST_F(LibraryWindows, AFavouriteOfAShortNamedEmulatorShowsTheTitleTablesName)
{
    // The columns are separated by tabs: language file, short name, title. The favourite's label
    // "smb" is looked up in the second column.
    fixture::touch("/var/lib/orvani-host/titledex.tsv", "en.lang\tsmb\tSuper Mario Bros\n");
    EmuItem *fc = addEmu("/mnt/SDCARD/Roms/FC", "/mnt/SDCARD/Emus/FC/launch.sh");
    // Marks the emulator as one whose games carry short names, the condition under which this test
    // expects the table's title instead of the saved label.
    fc->shortname = true;
    sandbox::writeFile(kFavourites, "{\"label\":\"smb\",\"launch\":\"/mnt/SDCARD/Emus/FC/launch.sh\",\"type\":23,"
                                    "\"rompath\":\"/mnt/SDCARD/Roms/FC/smb.nes\",\"imgpath\":\"\",\"order\":1}\n");
    TextMenu *menu = create_favourite_menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(labels(menu), std::vector<std::string>{"Super Mario Bros"});
    delete menu;
    // SetUp does not delete the title table, so the test removes it to keep later tests from
    // seeing its names.
    unlink("/var/lib/orvani-host/titledex.tsv");
}

TEST_F(LibraryWindows, AddingAndClearingFavourites)
{
    EmuItem *gba = addEmu("/mnt/SDCARD/Roms/GBA", "/mnt/SDCARD/Emus/GBA/launch.sh");
    AppItem *app = addApp("Music");
    TextMenuItem game("Zelda", nullptr, new EmuAction(gba, "Zelda", "/mnt/SDCARD/Roms/GBA/z.gba", "/i/z.png", 23, true,
                                                      0, -1),
                      true);
    TextMenuItem appRow("Music", nullptr, new AppAction(3, app, true), true);
    EXPECT_EQ(AddFavoriteAction(23, &game).dowork(nullptr), 60);
    EXPECT_EQ(AddFavoriteAction(3, &appRow).dowork(nullptr), 60);
    // An unknown kind returns 60 like the others, so the result says nothing about success. That
    // nothing was added shows in the file, which holds two lines and not three.
    EXPECT_EQ(AddFavoriteAction(99, &appRow).dowork(nullptr), 60);
    EXPECT_TRUE(game.mFavourite);
    EXPECT_TRUE(gFavoriteChanged);
    // The comparison covers the whole text, field order included. The game takes its sublabel from
    // the emulator's label and gets order 1 as the first game, while the app takes its description
    // and gets no order.
    EXPECT_EQ(sandbox::readFile(kFavourites),
              "{\"label\":\"Zelda\",\"launch\":\"/mnt/SDCARD/Emus/GBA/launch.sh\",\"type\":23,"
              "\"rompath\":\"/mnt/SDCARD/Roms/GBA/z.gba\",\"imgpath\":\"/i/z.png\",\"sublabel\":\"GBA\",\"order\":1}\n"
              "{\"label\":\"Music\",\"launch\":\"/mnt/SDCARD/Apps/Music/launch.sh\",\"type\":3,"
              "\"sublabel\":\"about Music\"}\n");
    TextMenu *menu = create_favourite_menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"Zelda", "Music"})) << "apps after every ordered game";
    // Clearing empties the open menu and deletes the file itself, so the next
    // create_favourite_menu returns null and not an empty menu.
    EXPECT_EQ(ClearFavoriteAction(menu).dowork(nullptr), 60);
    EXPECT_EQ(menu->getListNum(), 0);
    EXPECT_FALSE(fixture::exists(kFavourites));
    delete menu;
    EXPECT_EQ(create_favourite_menu(), nullptr);
}

TEST_F(LibraryWindows, AnAppRowShowsItsTopIconBeforeItsIcon)
{
    AppItem *app = addApp("Music");
    app->icon = "/apps/x/icon.png";
    // An empty top icon is the case that falls back to the plain icon.
    app->icontop.clear();
    TextMenuItem appRow("Music", nullptr, new AppAction(3, app, true), true);
    EXPECT_EQ(appRow.getThemePath(), "/apps/x/icon.png");
    // Changed after the row was built: the row must read the app's paths when asked, not keep the
    // one it saw at construction.
    app->icontop = "/apps/x/top.png";
    EXPECT_EQ(appRow.getThemePath(), "/apps/x/top.png");
    // Kind 47 follows the same rule as kind 3.
    TextMenuItem portRow("Port", nullptr, new AppAction(47, app, true), true);
    EXPECT_EQ(portRow.getThemePath(), "/apps/x/top.png");
}

TEST_F(LibraryWindows, RecentMenuShowsSearchLaunchesAndSameNamedGames)
{
    EmuItem *gba = addEmu("/mnt/SDCARD/Roms/GBA", "/mnt/SDCARD/Emus/GBA/launch.sh");
    addApp("Music");
    // With nothing recorded there is no menu at all, so callers have to expect null.
    EXPECT_EQ(create_recentlist_menu(), nullptr);
    fixture::touch("/mnt/SDCARD/Emus/GBA/launch.sh", "#!/bin/sh\n");
    // Launched from the global search (kind 34): recorded as a game.
    EmuAction fromSearch(gba, "Tetris", "/mnt/SDCARD/Roms/GBA/t.gba", "", 34, true, 0, -1);
    EXPECT_EQ(fromSearch.dowork(nullptr), 62);
    // Same label and launcher as the search launch but another path, so it has to stay a separate
    // entry.
    add2RecentList("Tetris", gba->launch.c_str(), "/mnt/SDCARD/Roms/GBA/sub/t.gba", "", 23, true);
    add2RecentList("Music", "/mnt/SDCARD/Apps/Music/launch.sh", nullptr, nullptr, 3, true);
    // No installed emulator has this launcher, so the entry is recorded but must not be shown.
    add2RecentList("Old", "/mnt/SDCARD/Emus/OLD/launch.sh", "/x.bin", nullptr, 23, true);
    // This line has neither type nor rompath, yet the Music row must still be recognised as a
    // favourite.
    sandbox::writeFile(kFavourites, "{\"label\":\"Music\",\"launch\":\"/mnt/SDCARD/Apps/Music/launch.sh\"}\n");
    TextMenu *menu = create_recentlist_menu();
    ASSERT_NE(menu, nullptr);
    // Of four recorded entries three are shown, the newest first: Music was added after both
    // Tetris games, and Old is left out.
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"Music", "Tetris", "Tetris"}));
    EXPECT_TRUE(menu->itemAt(0)->isFavourite());
    EXPECT_FALSE(menu->itemAt(1)->isFavourite());
    // Clears the global list as well as the rows of the open menu; emptying one alone would leave
    // the two disagreeing.
    EXPECT_EQ(ClearRecentAction(menu).dowork(nullptr), 60);
    EXPECT_TRUE(gRecentList.empty());
    EXPECT_EQ(menu->getListNum(), 0);
    delete menu;
}

TEST_F(LibraryWindows, AlternativeLaunchersPopup)
{
    EmuItem *gba = addEmu("/mnt/SDCARD/Roms/GBA", "/mnt/SDCARD/Emus/GBA/launch.sh");
    EmuAction game(gba, "Zelda", "/mnt/SDCARD/Roms/GBA/z.gba", "", 23, true, 0, -1);
    // The result is 0 with or without a popup, so the tests look at the window stack to tell the
    // cases apart.
    EXPECT_EQ(game.dowork2(nullptr), 0);
    EXPECT_TRUE(mStack.empty()) << "no launch list, no popup";
    gba->launchlist = {{"fast", "/f.sh"}, {"slow", "/s.sh"}, {"debug", "/d.sh"}};
    EXPECT_EQ(game.dowork2(nullptr), 0);
    ASSERT_EQ(mStack.size(), 1u);
    auto *popup = dynamic_cast<PopUpWindow *>(mStack.back());
    ASSERT_NE(popup, nullptr);
    TextMenu *list = popup->list();
    EXPECT_EQ(list->getListNum(), 3);
    // Three rows share a height of 180, 60 each, and a top of 270 puts their middle at 360.
    EXPECT_EQ(list->mListRect.y, 270);
    EXPECT_EQ(list->mListRect.h, 180);
    // Each popup row carries its own action, whose launchIndex is the launcher's place in
    // launchlist: "slow" is the second entry, so 1.
    auto *second = dynamic_cast<EmuAction *>(list->itemAt(1)->getAction());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->launchIndex, 1);
    EXPECT_FALSE(second->isFile);
    EXPECT_EQ(list->itemAt(1)->getLabel(), "slow");
    for (int n = 0; n < 9; ++n)
        gba->launchlist.push_back({"more", "/m.sh"});
    // The list now has 3 + 9 = 12 launchers. Capped at eight rows of 60 it is 480 high, and 360 -
    // 240 gives the expected top of 120.
    game.dowork2(nullptr);
    EXPECT_EQ(static_cast<PopUpWindow *>(mStack.back())->list()->mListRect.y, 120) << "eight rows at most";
    // A folder row opens no popup, although its emulator has twelve launchers by now.
    EmuAction folder(gba, "Sub", "/mnt/SDCARD/Roms/GBA/Sub", "", 23, false, 1, -1);
    const size_t windows = mStack.size();
    folder.dowork2(nullptr);
    EXPECT_EQ(mStack.size(), windows);
}

TEST_F(LibraryWindows, ADetailWindowWithoutAListBelowSavesAndLaunchesItsGame)
{
    // Added ahead of GBA on purpose: "/mnt/SDCARD/Roms/GB" is a prefix of
    // "/mnt/SDCARD/Roms/GBA/Alpha.gba", so a bare prefix match would find the wrong emulator
    // first.
    addEmu("/mnt/SDCARD/Roms/GB", "/mnt/SDCARD/Emus/GB/launch.sh");
    EmuItem *gba = addEmu("/mnt/SDCARD/Roms/GBA", "/mnt/SDCARD/Emus/GBA/launch.sh");
    fixture::touch("/mnt/SDCARD/Emus/GBA/launch.sh", "#!/bin/sh\n");
    TextMenu *list = new TextMenu(nullptr, nullptr, 5, 0);
    for (const char *name : {"Alpha", "Beta"}) {
        const std::string path = std::string("/mnt/SDCARD/Roms/GBA/") + name + ".gba";
        list->mItemList.push_back(
            new TextMenuItem(name, nullptr, new EmuAction(gba, name, path, "", 23, true, 0, -1), true));
    }
    // The window below shows no list: the details stay those of the row
    // chosen (the following is tested below).
    struct Holder : public InertWindow {};
    // The stack takes over the window, and TearDown frees it along with the detail window pushed
    // above it.
    mStack.push_back(new Holder());
    EXPECT_EQ(list->itemAt(0)->getAction()->showdetail(list->itemAt(0), 0), 0);
    ASSERT_EQ(mStack.size(), 2u);
    auto *detail = dynamic_cast<GameDetailWindow *>(mStack.back());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->mGamePath, "/mnt/SDCARD/Roms/GBA/Alpha.gba");
    // With no list to move in, the code comes back unchanged, which tells the caller that the
    // window did not use it.
    EXPECT_EQ(detail->handleCode(CODE_DOWN), CODE_DOWN) << "without a parent list";
    EXPECT_EQ(detail->handleCode(CODE_B), 60);
    EXPECT_EQ(detail->handleCode(CODE_X), 60);

    cJSON *state = cJSON_CreateObject();
    detail->saveState(state);
    // Built with blank values, so whatever the checks below find must have come out of the saved
    // state.
    GameDetailWindow rebuilt("", "", "", "", 0, 0, false);
    rebuilt.restoreState(state);
    // The JSON is freed before the checks, so restoreState has to copy the strings it keeps.
    cJSON_Delete(state);
    EXPECT_EQ(rebuilt.mName, "Alpha");
    EXPECT_EQ(rebuilt.mKind, 23);
    // The wrapped lines are worked out again from the restored name; without that the window would
    // have a name but no lines for it.
    EXPECT_EQ(rebuilt.mNameLines, (std::vector<std::string>{"Alpha"}));
    // A saved position at the end of int's range (where cJSON puts larger
    // numbers) draws as the last number shown, not as an overflow; one
    // below 0 is no position.
    for (double saved : {2147483647.0, 1e15, -5.0}) {
        cJSON *odd = cJSON_CreateObject();
        cJSON_AddNumberToObject(odd, "gameidx", saved);
        GameDetailWindow far("", "", "", "", 7, 0, false);
        far.restoreState(odd);
        cJSON_Delete(odd);
        // The constructor's 7 serves as a marker: -5.0 is refused and leaves it at 7, while
        // 2147483647.0 and 1e15 both end at 2147483647.
        EXPECT_EQ(far.mIndex, saved < 0 ? 7 : 2147483647) << saved;
        EXPECT_EQ(far.draw(), 0) << saved;
    }

    // The emulator that owns the game's folder launches it, not the one of a
    // folder whose name merely begins it.
    EXPECT_EQ(detail->handleCode(CODE_A), 62);
    EXPECT_NE(sandbox::readFile(HANDOFF_FILE).find("/mnt/SDCARD/Emus/GBA/launch.sh"), std::string::npos);
    // No emulator was added for the NES folder, so the launch must be refused with -1 instead of
    // falling back to another emulator.
    detail->mGamePath = "/mnt/SDCARD/Roms/NES/x.nes";
    EXPECT_EQ(detail->handleCode(CODE_A), -1) << "no emulator owns it";
    delete list;
}

// A list whose later rows are still loading, as a paged game list's are.
class LoadingList : public TextMenu {
public:
    // The list has no items of its own at first; tests fill mItemList and then raise loaded to let
    // rows appear.
    LoadingList() : TextMenu(nullptr, nullptr, 5, 0) {}
    // Rows from loaded upwards exist in mItemList but read as null. With loaded at 2, indexes 0
    // and 1 give their items and index 2 gives null.
    void *getItemByIndex(int index) override { return index < loaded ? TextMenu::getItemByIndex(index) : nullptr; }
    int loaded = 0;
};

// The window under the detail window shows the list.
struct ListHolder : public InertWindow {
    explicit ListHolder(ListMenu *list) : list(list) {}
    ListMenu *shownList() override { return list; }
    // A plain pointer that is not deleted here: the list is a local of the test body, already gone
    // when TearDown frees this window.
    ListMenu *list;
};

TEST_F(LibraryWindows, TheDetailWindowShowsAndLaunchesTheRowUnderTheListsCursor)
{
    EmuItem *gba = addEmu("/mnt/SDCARD/Roms/GBA", "/mnt/SDCARD/Emus/GBA/launch.sh");
    fixture::touch("/mnt/SDCARD/Emus/GBA/launch.sh", "#!/bin/sh\n");
    LoadingList list;
    for (const char *name : {"Alpha", "Beta", "Gamma"}) {
        const std::string path = std::string("/mnt/SDCARD/Roms/GBA/") + name + ".gba";
        fixture::touch(path, "rom");
        list.mItemList.push_back(
            new TextMenuItem(name, nullptr, new EmuAction(gba, name, path, "", 23, true, 0, -1), true));
    }
    // Alpha and Beta can be read, while Gamma still counts as loading.
    list.loaded = 2;
    mStack.push_back(new ListHolder(nullptr));
    // The detail window will lie directly on this holder, whose list it should follow; the holder
    // beneath has none.
    mStack.push_back(new ListHolder(&list));
    ASSERT_EQ(list.itemAt(0)->getAction()->showdetail(list.itemAt(0), 0), 0);
    auto *detail = dynamic_cast<GameDetailWindow *>(mStack.back());
    ASSERT_NE(detail, nullptr);
    detail->refresh(); // finds the list below
    EXPECT_EQ(detail->handleCode(CODE_DOWN), CODE_DOWN);
    // The cursor moved from 0 to 1, and the details changed along with it.
    EXPECT_EQ(detail->mName, "Beta");
    // Onto a row still loading: the old details stay, but A launches nothing.
    EXPECT_EQ(detail->handleCode(CODE_DOWN), CODE_DOWN);
    // The cursor does move onto the unloaded row, so list and details disagree until that row
    // arrives.
    EXPECT_EQ(list.mCurrPos, 2);
    detail->refresh();
    // Launching now would start Beta while the cursor is on Gamma, so A returns -1 and no handoff
    // file may appear.
    EXPECT_EQ(detail->handleCode(CODE_A), -1);
    EXPECT_FALSE(fixture::exists(HANDOFF_FILE));
    // Loaded: the next frame shows it, and A launches it.
    list.loaded = 3;
    detail->refresh();
    // No key was pressed in between: refresh alone notices that the row under the cursor has
    // become readable.
    EXPECT_EQ(detail->mName, "Gamma");
    EXPECT_EQ(detail->mGamePath, "/mnt/SDCARD/Roms/GBA/Gamma.gba");
    EXPECT_EQ(detail->handleCode(CODE_A), 62);
    EXPECT_NE(sandbox::readFile(HANDOFF_FILE).find("Gamma.gba"), std::string::npos);
}

// Rows that are no text items, as an icon strip's or a settings page's are.
class OtherRows : public ListMenu {
public:
    int select() override { return -1; }
    // The row is passed as a void pointer, so casting it to a text item would compile and then
    // read an unrelated object. The window above has to check what kind of list it is before using
    // a row.
    void *getItemByIndex(int index) override { return index == 0 ? &row : nullptr; }
    void draw() override {}
    int getListNum() override { return 1; }
    struct Row {
        virtual ~Row() = default;
        int value = 7;
    } row;
};

TEST_F(LibraryWindows, ADetailWindowAboveAListOfOtherRowsKeepsItsOwnGame)
{
    // A saved stack can put the detail window above any window.
    OtherRows rows;
    mStack.push_back(new ListHolder(nullptr));
    mStack.push_back(new ListHolder(&rows));
    // Index 4 matches no row of the list below, which has a single one, so a refresh that took
    // over the list's cursor would show up as a changed mIndex.
    auto *detail = new GameDetailWindow("Alpha", "", "/mnt/SDCARD/Roms/GBA/Alpha.gba", "", 4, 23, false);
    mStack.push_back(detail);
    detail->refresh();
    EXPECT_EQ(detail->mName, "Alpha");
    EXPECT_EQ(detail->mGamePath, "/mnt/SDCARD/Roms/GBA/Alpha.gba");
    EXPECT_EQ(detail->mIndex, 4);
    EXPECT_EQ(detail->handleCode(CODE_DOWN), CODE_DOWN);
    EXPECT_EQ(rows.mCurrPos, 0) << "the rows below are not its list";
}

// A ROM folder that ends in "/" ("rompath": "" names the emulator's own
// folder): both searches read the database the builder made.
TEST_F(LibraryWindows, BothSearchesFindTheBuildersDatabase)
{
    EmuItem *emu = addEmu("/mnt/SDCARD/Emus/FC/", "/mnt/SDCARD/Emus/FC/launch.sh");
    fixture::makeDir(emu->rompath);
    // The table name comes from the same two calls a search has to agree with. For a folder ending
    // in "/" the cache name is empty, so the identifier must still come out the same on both
    // sides.
    const std::string table = romTableIdentifier(romCacheName(emu->rompath));
    sqlite3 *db = nullptr;
    ASSERT_EQ(openRomCacheDb(romCacheDbPath(*emu), CacheOpen::ReadWrite, &db), SQLITE_OK);
    ASSERT_EQ(recreateRomTable(db, table), 0);
    // Two of the three names contain "sm" when case is ignored, SmB and sMall; Mario does not.
    // That is the 2 expected from every search below.
    for (const char *game : {"SmB", "Mario", "sMall"})
        ASSERT_EQ(execLogged(db,
                             "INSERT INTO " + table + " (disp, path, imgpath, type, ppath, pinyin, cpinyin, opinyin) "
                             "VALUES ('" + game + "', '/x/" + game + ".nes', '', 0, '.', '" + game + "', '', '')",
                             __LINE__),
                  SQLITE_OK);
    // The builder's connection is closed before the searches open the database themselves.
    sqlite3_close(db);

    std::vector<SearchSegment> segments;
    EXPECT_EQ(openSearchSegment(emu, 23, "sm", "en.lang", segments), 2);
    std::vector<std::shared_ptr<DBCacheConnection>> retired;
    closeSearchSegments(segments, retired);

    SingleDBSearchWindow single(134, 46, "", nullptr, "");
    // The state names the emulator by its launch path; restoring finds the installed one and runs
    // the saved search again.
    cJSON *state = cJSON_Parse("{\"emulaunch\":\"/mnt/SDCARD/Emus/FC/launch.sh\",\"searchstr\":\"sm\"}");
    single.restoreState(state);
    cJSON_Delete(state);
    EXPECT_EQ(single.emu(), emu);
    EXPECT_EQ(single.list()->getListNum(), 2);
    // ... and their rows load.
    auto loaded = [](ListMenu *list) {
        // Rows arrive some time after the count, so this polls for up to 2000 waits of 5 ms, about
        // ten seconds, before giving up.
        for (int i = 0; i < 2000 && !list->getItemByIndex(0); ++i)
            SDL_Delay(5);
        // A row that never came gives a readable text, so the comparison fails with a message
        // instead of a crash on null.
        auto *row = static_cast<TextMenuItemProvider *>(list->getItemByIndex(0));
        return row ? row->getLabel() : std::string("<never loaded>");
    };
    EXPECT_EQ(loaded(single.list()), "SmB");
    MultipleDBSearchWindow multi;
    cJSON *searched = cJSON_Parse("{\"searchstr\":\"sm\"}");
    multi.restoreState(searched);
    cJSON_Delete(searched);
    EXPECT_EQ(multi.list()->getListNum(), 2);
    EXPECT_EQ(loaded(multi.list()), "SmB");
}

// An emulator of the folder with a cache of n games, "Smash 0" ... (their
// initials the names themselves).
EmuItem *addEmuWithGames(const std::string &folder, int games)
{
    auto emu = std::make_unique<EmuItem>(fixture::emulator(folder));
    emu->label = folder;
    emu->launch = folder + "/launch.sh";
    // Drops a database left by an earlier run, whose rows would otherwise disturb the counts.
    fixture::removeTree(folder);
    fixture::makeDir(folder);
    const std::string table = romTableIdentifier(romCacheName(folder));
    sqlite3 *db = nullptr;
    // The ASSERT macros return without a value and so cannot be used in a function that returns a
    // pointer; hence EXPECT.
    EXPECT_EQ(openRomCacheDb(romCacheDbPath(*emu), CacheOpen::ReadWrite, &db), SQLITE_OK);
    EXPECT_EQ(recreateRomTable(db, table), 0);
    // One transaction for all rows: without it SQLite would commit each insert separately, which
    // is slow with thousands of games.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    // The name is bound once as ?1 and fills four columns: disp and the three pinyin ones.
    sqlite3_prepare_v2(db,
                       ("INSERT INTO " + table +
                        " (disp, path, imgpath, type, ppath, pinyin, cpinyin, opinyin) VALUES (?1, ?2, '', 0, '.', ?1, "
                        "?1, ?1)")
                           .c_str(),
                       -1, &stmt, nullptr);
    for (int g = 0; g < games; ++g) {
        // Odd numbers become "Smash", even ones "Tetris": "Tetris 0", "Smash 1", "Tetris 2". An
        // even count of games therefore holds half as many hits for "sm".
        const std::string name = (g % 2 ? "Smash " : "Tetris ") + std::to_string(g);
        sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        // The path is a temporary that dies at the end of this statement, before the step, so
        // SQLite must take its own copy.
        sqlite3_bind_text(stmt, 2, (folder + "/" + name + ".nes").c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        // A stepped statement has to be reset before it can be bound and run for the next game.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    gEmuList.push_back(std::move(emu));
    return gEmuList.back().get();
}

// Waits for the reads of kept initials to reach a number (bounded).
bool initialsReadsReach(long reads)
{
    // Waits at most 4000 times 5 ms, about twenty seconds. On a timeout the final comparison
    // returns false, so the caller's assertion fails and the test does not hang.
    for (int i = 0; i < 4000 && keptSearchInitialsReads() < reads; ++i)
        SDL_Delay(5);
    return keptSearchInitialsReads() >= reads;
}

// The initials a search counts are read as its window opens, off the
// user-interface thread, so the first key reads none itself.
TEST_F(LibraryWindows, SearchWindowsReadTheInitialsAsTheyOpen)
{
    EmuItem *first = addEmuWithGames("/mnt/SDCARD/Roms/R1", 40);
    addEmuWithGames("/mnt/SDCARD/Roms/R2", 10);
    addEmuWithGames("/mnt/SDCARD/Roms/R3/", 20); // its cache name is empty
    // Initials kept from earlier tests would mean fewer reads, so they are dropped before the
    // starting count is taken.
    forgetKeptSearchInitials();
    long reads = keptSearchInitialsReads();
    {
        MultipleDBSearchWindow multi;
        ASSERT_TRUE(initialsReadsReach(reads + 3)) << "read as the window opened";
        // The third read can be counted before the background work has finished, so the test also
        // waits for done() before fixing the number to compare with.
        for (int i = 0; i < 4000 && !multi.list()->initialsAhead().done(); ++i)
            SDL_Delay(5);
        ASSERT_TRUE(multi.list()->initialsAhead().done());
        reads = keptSearchInitialsReads();
        // Runs the keyboard's action directly, as typing would; the action takes a non-const
        // pointer, hence the cast.
        EXPECT_EQ(multi.keyboard()->mAction->dowork(const_cast<char *>("sm")), -1);
        // Half of each emulator's games are Smash: 20 of 40, 5 of 10 and 10 of 20 make 35. The
        // folder with the empty cache name must contribute its share.
        EXPECT_EQ(multi.list()->getListNum(), 35);
        EXPECT_EQ(keptSearchInitialsReads(), reads) << "the key found them read";
    }

    forgetKeptSearchInitials();
    reads = keptSearchInitialsReads();
    SingleDBSearchWindow single(134, 46, first->label.c_str(), first, "");
    ASSERT_TRUE(initialsReadsReach(reads + 1));
    // Three emulators are installed, yet a single-emulator window may cause one read and no more.
    EXPECT_EQ(keptSearchInitialsReads(), reads + 1) << "its own emulator's only";
}

// A key before the reading is done, and a window closed before it, find the
// counts of the plain statement and leave nothing running.
TEST_F(LibraryWindows, AKeyWhileTheInitialsAreReadCountsThemAll)
{
    std::vector<EmuItem *> emus;
    // Eight emulators with 3000 to 3007 games, 24028 in all, give the reader enough work that a
    // key can arrive before it is done.
    for (int e = 0; e < 8; ++e)
        emus.push_back(addEmuWithGames("/mnt/SDCARD/Roms/K" + std::to_string(e), 3000 + e));
    int plain = 0;
    for (EmuItem *emu : emus) {
        sqlite3 *db = nullptr;
        ASSERT_EQ(openRomCacheDb(romCacheDbPath(*emu), CacheOpen::ReadOnly, &db), SQLITE_OK);
        // The reference number comes from the plain statement, one emulator at a time, without the
        // kept initials. "h 1" occurs inside names such as "Smash 1" or "Smash 11" and in no
        // Tetris name.
        plain += countSearchHitsPlain(db, romTableIdentifier(romCacheName(emu->rompath)), "pinyin", "h 1");
        sqlite3_close(db);
    }
    // Guards the test itself: if nothing matched, the comparisons below would hold for a search
    // that finds nothing.
    ASSERT_GT(plain, 0);
    // The outcome depends on how far the reader has got when the key arrives, so the race is run
    // three times, each from forgotten initials.
    for (int round = 0; round < 3; ++round) {
        forgetKeptSearchInitials();
        MultipleDBSearchWindow multi;
        multi.keyboard()->mAction->dowork(const_cast<char *>("h 1"));
        EXPECT_EQ(multi.list()->getListNum(), plain) << "round " << round;
    }
    forgetKeptSearchInitials();
    { MultipleDBSearchWindow closedAtOnce; }
}

TEST_F(LibraryWindows, SearchWindowsStartEmptyAndRestore)
{
    addEmu("/mnt/SDCARD/Roms/GBA", "/mnt/SDCARD/Emus/GBA/launch.sh");
    SingleDBSearchWindow single(134, 46, "", nullptr, "");
    EXPECT_EQ(single.list()->getListNum(), 0);
    // The launch path belongs to no installed emulator. The name is still restored, but there is
    // no emulator to search and so no result.
    cJSON *state = cJSON_Parse("{\"namestr\":\"GBA\",\"emulaunch\":\"/mnt/SDCARD/Emus/NONE/launch.sh\","
                               "\"searchstr\":\"ab\",\"currpos\":0,\"pagestart\":0,\"pageend\":0}");
    single.restoreState(state);
    cJSON_Delete(state);
    EXPECT_EQ(single.emu(), nullptr) << "no installed emulator";
    EXPECT_EQ(single.list()->getListNum(), 0);
    EXPECT_EQ(single.name(), "GBA");
    // MENU on an empty result list opens nothing.
    single.handleCode(CODE_RIGHT);
    // The key presses happen in the condition itself: RIGHT repeats until the focus leaves the
    // keyboard, and the list's right-edge code ends the loop as a second way out.
    while (single.keyboardFocused() && single.handleCode(CODE_RIGHT) != CODE_LIST_RIGHT_EDGE) {
    }
    EXPECT_FALSE(single.keyboardFocused());
    // The code comes back unused and no window was pushed, as there is no row to open a menu for.
    EXPECT_EQ(single.handleCode(CODE_MENU), CODE_MENU);
    EXPECT_TRUE(mStack.empty());

    // An installed emulator without a database: nothing found, none made.
    fixture::removeTree("/mnt/SDCARD/Roms/GBA");
    fixture::makeDir("/mnt/SDCARD/Roms/GBA");
    state = cJSON_Parse("{\"emulaunch\":\"/mnt/SDCARD/Emus/GBA/launch.sh\",\"searchstr\":\"ab\"}");
    single.restoreState(state);
    cJSON_Delete(state);
    EXPECT_EQ(single.emu(), gEmuList[0].get());
    EXPECT_EQ(single.list()->getListNum(), 0);
    // Searching may not create the database as a side effect.
    EXPECT_FALSE(fixture::exists("/mnt/SDCARD/Roms/GBA/GBA_cache7.db"));

    // This window goes into gPopupList and not onto the window stack; TearDown clears that list
    // separately.
    EXPECT_EQ(PopupSearchIME(23, gEmuList[0].get()).dowork(nullptr), 63);
    ASSERT_EQ(gPopupList.size(), 1u);
    EXPECT_NE(dynamic_cast<SingleDBSearchWindow *>(gPopupList.back()), nullptr);

    MultipleDBSearchWindow multi;
    // An empty search text has to find nothing, not every game.
    state = cJSON_Parse("{\"searchstr\":\"\",\"currpos\":0,\"pagestart\":0,\"pageend\":0}");
    multi.restoreState(state);
    cJSON_Delete(state);
    EXPECT_EQ(multi.list()->getListNum(), 0);
}

TEST_F(LibraryWindows, FileBrowserEntersLeavesAndHandsFoldersOver)
{
    const std::string root = "/mnt/SDCARD/fb";
    fixture::removeTree(root);
    fixture::touch(root + "/Sub/game.nes");
    fixture::touch(root + "/top.gba");
    FileBrowserMenu browser(root.c_str());
    browser.loadRoot();
    // The root shows "Sub" and "top.gba" and has no ".." row, since there is nothing above it to
    // go to.
    ASSERT_EQ(browser.getListNum(), 2);
    auto *first = static_cast<TextMenuItemProvider *>(browser.getItemByIndex(0));
    EXPECT_EQ(first->getLabel(), "Sub");

    // Choosing the folder posts the change-folder event with its own copy
    // of the path.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    // Removes user events that may already be queued, so the one fetched below is the one this key
    // press posted.
    SDL_FlushEvent(SDL_USEREVENT);
    EXPECT_EQ(browser.handleBrowserCode(CODE_A, nullptr), 0);
    SDL_Event event;
    ASSERT_EQ(SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_USEREVENT, SDL_USEREVENT), 1);
    EXPECT_EQ(event.user.code, CODE_CHANGE_FOLDER);
    // The receiver of the event owns this buffer and releases it with free once the folder change
    // has been handled.
    char *path = static_cast<char *>(event.user.data1);
    EXPECT_EQ(std::string(path), root + "/Sub");
    EXPECT_EQ(browser.handleBrowserCode(CODE_CHANGE_FOLDER, path), -1);
    free(path);
    // Inside Sub the rows are ".." and game.nes, the ".." row coming first.
    EXPECT_EQ(browser.getListNum(), 2);
    EXPECT_EQ(static_cast<TextMenuItemProvider *>(browser.getItemByIndex(0))->getLabel(), "..");
    browser.handleBrowserCode(CODE_DOWN, nullptr);
    EXPECT_EQ(browser.mCurrPos, 1);
    browser.handleBrowserCode(CODE_DOWN, nullptr);
    EXPECT_EQ(browser.mCurrPos, 0) << "DOWN wraps";
    // ".." goes back to the parent, as the back key does.
    EXPECT_EQ(browser.handleBrowserCode(CODE_CHANGE_FOLDER, (root + "/Sub/..").c_str()), -1);
    // Going up must pop the level that entering Sub added. One remaining entry means the browser
    // is back at the root, which is why the next back key closes it.
    EXPECT_EQ(browser.mBrowser.stack.size(), 1u);
    EXPECT_EQ(browser.handleBrowserCode(CODE_B, nullptr), 60) << "back at the root closes";
    EXPECT_EQ(browser.handleBrowserCode(CODE_MENU, nullptr), CODE_MENU);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

} // namespace
