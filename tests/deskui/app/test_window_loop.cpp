// The frame loop's results (back, close, launch, back to the navigation page,
// storage events, popups, redraw), the saved stack across a launch, the list
// positions file and the frame pacing.
#include "inert_window.h"
#include "shell_test_env.h"

#include "common/file_helpers.h"
#include "common/localized_json.h"
#include "common/settings_store.h"
#include "deskui/app/app_setup.h"
#include "deskui/app/home_window.h"
#include "deskui/app/menu_window.h"
#include "deskui/app/tab_menu_window.h"
#include "deskui/app/window_factory.h"
#include "deskui/library/model/rom_win_idx.h"
#include "deskui/network/store_item_window.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/image_loader.h"
#include "deskui/shell/theme.h"
#include "deskui/shell/monotonic.h"
#include "deskui/shell/window.h"
#include "deskui/shell/window_state.h"

#include <cjson/cJSON.h>
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> sJournal;

// A window that returns a script of codes, one per event handling, and
// records what the loop does with it.
class ScriptedWindow : public OrvanisWindow {
public:
    ScriptedWindow(std::string name, int type, std::deque<int> codes = {})
        : OrvanisWindow(-1, type), mName(std::move(name)), mCodes(std::move(codes))
    {
    }
    ~ScriptedWindow() override { sJournal.push_back(mName + " deleted"); }
    int eventHandling() override
    {
        wait_event(nullptr);
        if (mCodes.empty())
            return 63; // a script that runs out closes its window
        int code = mCodes.front();
        mCodes.pop_front();
        return code;
    }
    int draw() override
    {
        ++mDraws;
        return 0;
    }
    void quit() override { sJournal.push_back(mName + " quit"); }
    void init() override { sJournal.push_back(mName + " init"); }
    void saveState(cJSON *obj) override { cJSON_AddStringToObject(obj, "name", mName.c_str()); }
    void restoreState(cJSON *) override {}
    void refresh() override {}
    void exitAnim() override { sJournal.push_back(mName + " exitAnim"); }

    std::string mName;
    std::deque<int> mCodes;
    int mDraws = 0;
};

// A rebuilt stack may leave the tab window off the stack as gMainWindow.
void freeRebuilt(WindowStack &stack)
{
    freeWindows(stack);
    if (gMainWindow) {
        gMainWindow->quit();
        delete gMainWindow;
        gMainWindow = nullptr;
    }
}

class WindowLoop : public testing::Test {
protected:
    void SetUp() override
    {
        shelltest::loadBuiltInSkin();
        setUpApplication();
        sJournal.clear();
        gRomIdxs.clear();
        unlink(WINDOW_STATE_FILE);
        unlink(LIST_POSITIONS_FILE);
        shelltest::emptyEventQueue();
        gEnableHomeWindow = 1;
        gMainWindow = nullptr;
        // Fast frames keep the loop tests short.
        s_bootFpsTimeout = 1000000;
    }
    void TearDown() override
    {
        s_bootFpsTimeout = 0;
        // A restored stack that showed the navigation page leaves the tab
        // window off the stack.
        if (gMainWindow) {
            gMainWindow->quit();
            delete gMainWindow;
            gMainWindow = nullptr;
        }
    }

    bool journalHas(const std::string &entry)
    {
        for (const std::string &line : sJournal)
            if (line == entry)
                return true;
        return false;
    }
};

TEST_F(WindowLoop, BackNeedsTwoWindowsCloseDoesNot)
{
    WindowStack stack;
    // List edges and unknown codes mean nothing to the loop.
    stack.push_back(new ScriptedWindow("bottom", 5, {60, 64, 65, 66, 59, -1, 60, 63}));
    stack.push_back(new ScriptedWindow("top", 7, {60}));
    runWindows(stack);
    EXPECT_TRUE(stack.empty());
    // top: back with two windows closes it (with its exit animation); bottom:
    // back alone changes nothing twice, then close ends the loop.
    std::vector<std::string> expected = {"top exitAnim", "top quit", "top deleted",
                                         "bottom exitAnim", "bottom quit", "bottom deleted"};
    EXPECT_EQ(sJournal, expected);
    // The last window closed: nothing saved, but the positions are written.
    EXPECT_FALSE(shelltest::exists(WINDOW_STATE_FILE));
    EXPECT_TRUE(shelltest::exists(LIST_POSITIONS_FILE));
}

TEST_F(WindowLoop, ALaunchClosesAPopupAndSavesTheRestBottomFirst)
{
    WindowStack stack;
    stack.push_back(new ScriptedWindow("home", 48));
    stack.push_back(new ScriptedWindow("list", 23));
    stack.push_back(new ScriptedWindow("dialog", -1, {62}));
    runWindows(stack);
    EXPECT_TRUE(stack.empty());
    EXPECT_TRUE(journalHas("dialog quit"));
    EXPECT_FALSE(journalHas("dialog exitAnim"));

    cJSON *saved = cJSON_Parse(shelltest::readFile(WINDOW_STATE_FILE).c_str());
    ASSERT_NE(saved, nullptr);
    const cJSON *list = jsonGetItem(saved, "list");
    ASSERT_EQ(cJSON_GetArraySize(list), 2);
    EXPECT_STREQ(jsonGetItem(cJSON_GetArrayItem(list, 0), "name")->valuestring, "home");
    EXPECT_EQ(jsonGetItem(cJSON_GetArrayItem(list, 0), "type")->valueint, 48);
    EXPECT_EQ(jsonGetItem(cJSON_GetArrayItem(list, 1), "type")->valueint, 23);
    EXPECT_EQ(jsonGetItem(cJSON_GetArrayItem(list, 1), "title")->valueint, -1);
    cJSON_Delete(saved);
}

TEST_F(WindowLoop, BackToTheNavigationPageKeepsTheTabWindow)
{
    // Enabled: 68 takes the tab window off the stack alive; the navigation
    // page then closes, and the tab window goes only when the loop ends.
    WindowStack stack;
    stack.push_back(new ScriptedWindow("home", 48, {63}));
    gMainWindow = new ScriptedWindow("tab", 0, {68});
    stack.push_back(gMainWindow);
    runWindows(stack);
    std::vector<std::string> expected = {"home exitAnim", "home quit", "home deleted", "tab quit", "tab deleted"};
    EXPECT_EQ(sJournal, expected);
    EXPECT_EQ(gMainWindow, nullptr);

    // Disabled: 68 is ignored, and the tab window's next code hands off.
    gEnableHomeWindow = 0;
    sJournal.clear();
    stack.push_back(new ScriptedWindow("home", 48));
    gMainWindow = new ScriptedWindow("tab", 0, {68, 62});
    stack.push_back(gMainWindow);
    runWindows(stack);
    cJSON *saved = cJSON_Parse(shelltest::readFile(WINDOW_STATE_FILE).c_str());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(cJSON_GetArraySize(jsonGetItem(saved, "list")), 2);
    cJSON_Delete(saved);
}

// A card mounted late or pictures copied later are found: each storage
// event forgets the pictures known to be missing, and so does a theme.
TEST_F(WindowLoop, StorageEventsAndThemesForgetMissingPictures)
{
    for (int code : {CODE_SDCARD_MOUNTED, CODE_SDCARD_REMOVED, CODE_EXTUDISK_MOUNTED, CODE_EXTUDISK_REMOVED}) {
        rememberMissingImage(gThemePath, "/mnt/SDCARD/Imgs/FC/late.png");
        WindowStack stack;
        stack.push_back(new ScriptedWindow("only", 23, {code}));
        runWindows(stack);
        EXPECT_FALSE(isKnownMissingImage(gThemePath, "/mnt/SDCARD/Imgs/FC/late.png")) << code;
        freeWindows(stack);
    }
    rememberMissingImage(gThemePath, "/mnt/SDCARD/Imgs/FC/late.png");
    ASSERT_TRUE(isKnownMissingImage(gThemePath, "/mnt/SDCARD/Imgs/FC/late.png"));
    uninit_skin(); // a theme switch: the old skin goes, the new one comes
    ASSERT_TRUE(init_skin(gDefaultTheme));
    EXPECT_FALSE(isKnownMissingImage(gThemePath, "/mnt/SDCARD/Imgs/FC/late.png"));
}

TEST_F(WindowLoop, StorageEventsCloseDownToTwoWindows)
{
    WindowStack stack;
    for (const char *name : {"home", "tab", "list", "sub", "dialog"})
        stack.push_back(new ScriptedWindow(name, 23));
    static_cast<ScriptedWindow *>(stack.back())->mCodes = {45};
    // The window now on top (tab) gets the next event of the same frame.
    static_cast<ScriptedWindow *>(stack[1])->mCodes = {62};
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_USEREVENT;
    event.user.code = 19;
    SDL_PushEvent(&event);
    runWindows(stack);
    for (const char *gone : {"dialog", "sub", "list"}) {
        EXPECT_TRUE(journalHas(std::string(gone) + " quit")) << gone;
        EXPECT_FALSE(journalHas(std::string(gone) + " exitAnim")) << gone;
    }
    cJSON *saved = cJSON_Parse(shelltest::readFile(WINDOW_STATE_FILE).c_str());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(cJSON_GetArraySize(jsonGetItem(saved, "list")), 2);
    cJSON_Delete(saved);
}

class PopupWindow : public ScriptedWindow {
public:
    using ScriptedWindow::ScriptedWindow;
};

TEST_F(WindowLoop, OnlyTheLastPendingPopupIsShown)
{
    WindowStack stack;
    auto *home = new ScriptedWindow("home", 48, {0});
    stack.push_back(home);
    gPopupList.push_back(new ScriptedWindow("first", -1));
    gPopupList.push_back(new ScriptedWindow("second", -1, {60}));
    home->mCodes = {0, 63};
    runWindows(stack);
    std::vector<std::string> expected = {"second init",     "first quit",  "first deleted",
                                         "second exitAnim", "second quit", "second deleted",
                                         "home exitAnim",   "home quit",   "home deleted"};
    EXPECT_EQ(sJournal, expected);
    EXPECT_TRUE(gPopupList.empty());
}

TEST_F(WindowLoop, RedrawEndsTheFramesInput)
{
    WindowStack stack;
    auto *window = new ScriptedWindow("only", 5, {25, 0, 63});
    stack.push_back(window);
    // Three events wait: 25 ends the first frame's input after one of them.
    for (int i = 0; i < 3; ++i) {
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_USEREVENT;
        event.user.code = 19;
        SDL_PushEvent(&event);
    }
    runWindows(stack);
    EXPECT_EQ(sJournal.back(), "only deleted");
}

TEST_F(WindowLoop, ALaunchedStackComesBackOnTheNextStart)
{
    // The navigation page with its cursor moved, then a launch from above it.
    WindowStack stack;
    auto *home = new HomeWindow();
    ASSERT_GE(home->cellCount(), 4);
    stack.push_back(home);
    stack.push_back(new ScriptedWindow("launcher", -1, {62}));
    for (int i = 0; i < 2; ++i) {
        SDL_Event right;
        SDL_zero(right);
        right.type = SDL_JOYHATMOTION;
        right.jhat.value = SDL_HAT_RIGHT;
        SDL_PushEvent(&right);
    }
    // The home page is drawn and moved before the launcher comes on top.
    home->draw();
    home->eventHandling();
    home->eventHandling();
    int cursor = home->cursor();
    EXPECT_EQ(cursor, 3);
    runWindows(stack);
    ASSERT_TRUE(shelltest::exists(WINDOW_STATE_FILE));

    WindowStack restored;
    restoreWindowStack(restored);
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0]->mType, 48);
    EXPECT_EQ(restored[0]->mTitle, 214);
    EXPECT_EQ(static_cast<HomeWindow *>(restored[0])->cursor(), cursor);
    EXPECT_FALSE(shelltest::exists(WINDOW_STATE_FILE));
    freeRebuilt(restored);
}

TEST_F(WindowLoop, SavedElementsWithoutNumbersAreSkipped)
{
    shelltest::writeFile(WINDOW_STATE_FILE, R"({"list":[{"title":"x","type":0},{"type":48},)"
                                            R"({"title":214,"type":48,"currpos":99,"pagestart":0,"pageend":4}]})");
    WindowStack stack;
    restoreWindowStack(stack);
    ASSERT_EQ(stack.size(), 1u);
    // A cursor past the strip is not taken.
    EXPECT_LT(static_cast<HomeWindow *>(stack[0])->cursor(), static_cast<HomeWindow *>(stack[0])->cellCount());
    freeRebuilt(stack);
}

// (The stick test, 41, has a window of its own in the settings pages.)
TEST_F(WindowLoop, EachSavedTypeComesBackAsItsClass)
{
    shelltest::writeFile(WINDOW_STATE_FILE, R"({"list":[{"title":214,"type":48},{"title":214,"type":0},)"
                                            R"({"title":6,"type":52},{"title":7,"type":-1},)"
                                            R"({"title":8,"type":32},{"title":9,"type":99}]})");
    WindowStack stack;
    restoreWindowStack(stack);
    const struct {
        int type;
        const char *kind;
    } table[] = {{48, "home"}, {0, "tabs"}, {52, "list"}, {-1, "list"}, {32, "store item"}, {99, "list"}};
    ASSERT_EQ(stack.size(), std::size(table));
    for (size_t i = 0; i < stack.size(); ++i) {
        OrvanisWindow *window = stack[i];
        EXPECT_EQ(window->mType, table[i].type);
        const char *kind = dynamic_cast<HomeWindow *>(window)       ? "home"
                           : dynamic_cast<TabMenuWindow *>(window) ? "tabs"
                           : dynamic_cast<MenuWindow *>(window)    ? "list"
                           : dynamic_cast<StoreItemDetailWindow *>(window) ? "store item"
                                                                   : "other";
        EXPECT_STREQ(kind, table[i].kind) << "type " << table[i].type;
        if (auto *list = dynamic_cast<MenuWindow *>(window)) {
            EXPECT_EQ(list->mList, nullptr) << "type " << table[i].type;
        }
    }
    EXPECT_EQ(gMainWindow, stack[1]);
    gMainWindow = nullptr;
    freeWindows(stack);
}

TEST_F(WindowLoop, ListPositionsRoundTripAndBadRecordsAreDropped)
{
    add2SubWinIdx("/mnt/SDCARD/Roms/FC", 12, 10, 15);
    add2SubWinIdx("/mnt/SDCARD/Roms/GBA/Action", 3, 0, 5);
    ASSERT_EQ(writeListPositions(), 0);
    gRomIdxs.clear();
    EXPECT_EQ(readListPositions(), 2);
    ASSERT_EQ(gRomIdxs.size(), 2u);
    EXPECT_EQ(gRomIdxs[0].key, "/mnt/SDCARD/Roms/FC");
    EXPECT_EQ(gRomIdxs[0].cursor, 12);
    EXPECT_EQ(gRomIdxs[1].pageEnd, 5);

    gRomIdxs.clear();
    shelltest::writeFile(LIST_POSITIONS_FILE, R"({"list":[
        {"rompath":"/mnt/SDCARD/Roms/FC","pos":1,"start":0,"end":5},
        {"rompath":"/mnt/SDCARD/Roms/../../etc","pos":1,"start":0,"end":5},
        {"rompath":"Roms/FC","pos":1,"start":0,"end":5},
        {"rompath":"/mnt/SDCARD/Roms/MD","pos":-4,"start":0,"end":5},
        {"rompath":"/mnt/SDCARD/Roms/PS","pos":2,"start":9,"end":5},
        {"rompath":"/mnt/SDCARD/Roms/GB","pos":"1","start":0,"end":5}]})");
    EXPECT_EQ(readListPositions(), 1);
    ASSERT_EQ(gRomIdxs.size(), 1u);
    EXPECT_EQ(gRomIdxs[0].key, "/mnt/SDCARD/Roms/FC");
}

TEST(SafePaths, RelativeAndAbsoluteChecks)
{
    EXPECT_TRUE(isSafeRelativePath("Action/2024"));
    EXPECT_TRUE(isSafeRelativePath("..hidden"));
    EXPECT_FALSE(isSafeRelativePath(""));
    EXPECT_FALSE(isSafeRelativePath("/etc"));
    EXPECT_FALSE(isSafeRelativePath("a/../../b"));
    EXPECT_FALSE(isSafeRelativePath("./a"));
    EXPECT_TRUE(isCleanAbsolutePath("/mnt/SDCARD/Roms/FC"));
    EXPECT_FALSE(isCleanAbsolutePath("/mnt/SDCARD/Roms/FC/.."));
    EXPECT_FALSE(isCleanAbsolutePath("mnt/SDCARD"));
}

TEST(FramePacing, PausesAndBoost)
{
    s_bootFpsTimeout = 0;
    const struct {
        long elapsed;
        int pause;
    } idle[] = {{0, 100}, {20, 80}, {99, 1}, {100, 0}, {150, 0}};
    for (const auto &row : idle)
        EXPECT_EQ(framePauseMs(row.elapsed), row.pause) << row.elapsed;

    touchBoostFps(3000);
    EXPECT_EQ(s_bootFpsTimeout, 3000);
    touchBoostFps(1000); // never lowers it
    EXPECT_EQ(s_bootFpsTimeout, 3000);
    EXPECT_EQ(framePauseMs(20), 13);
    EXPECT_EQ(framePauseMs(40), 0);
    EXPECT_EQ(s_bootFpsTimeout, 3000 - 66);
    s_bootFpsTimeout = 10;
    framePauseMs(0);
    EXPECT_EQ(s_bootFpsTimeout, 0);
}

// A window that closes itself after a set time and counts its frames.
class TimedWindow : public InertWindow {
public:
    explicit TimedWindow(uint64_t ms) : InertWindow(-1, 5), mEnd(monotonicMs() + ms) {}
    int eventHandling() override { return monotonicMs() >= mEnd ? 63 : 0; }
    int draw() override
    {
        ++mFrames;
        return 0;
    }
    void quit() override { sFrames = mFrames; }
    static int sFrames;

private:
    uint64_t mEnd;
    int mFrames = 0;
};
int TimedWindow::sFrames = 0;

TEST(FramePacing, TenFramesASecondIdleAndAboutThirtyBoosted)
{
    shelltest::loadBuiltInSkin();
    s_bootFpsTimeout = 0;
    WindowStack idle{new TimedWindow(1000)};
    runWindows(idle);
    // Sleeps on a loaded machine run long, never short.
    const int idleFrames = TimedWindow::sFrames;
    EXPECT_GE(idleFrames, 5);
    EXPECT_LE(idleFrames, 12);

    touchBoostFps(3000);
    WindowStack boosted{new TimedWindow(1000)};
    runWindows(boosted);
    // At most 31; fewer only when drawing a frame here takes longer.
    EXPECT_GE(TimedWindow::sFrames, 14);
    EXPECT_LE(TimedWindow::sFrames, 32);
    EXPECT_GT(TimedWindow::sFrames, idleFrames);
    s_bootFpsTimeout = 0;
}

// Slot 19 swaps the confirm and back buttons; X always goes back.
TEST_F(WindowLoop, TheConfirmSwapOfSlot19)
{
    // Confirming a cell pushes the tab window onto the stack.
    WindowStack stack;
    gWinList = &stack;
    HomeWindow home;
    const struct {
        int swap, button, code;
    } table[] = {
        {0, 1, 0}, {0, 0, 60}, {1, 1, 60}, {1, 0, 0}, {0, 3, 60}, {1, 3, 60}, {0, 8, 11}, {0, 7, 9},
    };
    for (const auto &row : table) {
        SetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP, row.swap);
        EXPECT_EQ(shelltest::pressButton(home, row.button), row.code) << "swap " << row.swap << " button " << row.button;
    }
    SetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP, 0);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack[0]->mType, WINDOW_TYPE_TAB);
    freeWindows(stack);
    gWinList = nullptr;
}

TEST_F(WindowLoop, TheNavigationStripMovesAndWraps)
{
    HomeWindow home;
    home.draw();
    const int count = home.cellCount();
    ASSERT_GE(count, 3);
    auto hat = [&home](int value) {
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_JOYHATMOTION;
        event.jhat.value = static_cast<Uint8>(value);
        SDL_PushEvent(&event);
        return home.eventHandling();
    };
    EXPECT_EQ(home.cursor(), 1); // the strip starts on its second cell
    hat(SDL_HAT_LEFT);
    EXPECT_EQ(home.cursor(), 0);
    hat(SDL_HAT_LEFT); // from the first cell to the last
    EXPECT_EQ(home.cursor(), count - 1);
    hat(SDL_HAT_RIGHT); // and back round
    EXPECT_EQ(home.cursor(), 0);
    EXPECT_EQ(home.stripSlot(), 0);
    EXPECT_EQ(hat(SDL_HAT_UP), 66);
    EXPECT_FALSE(home.stripFocused());
    hat(SDL_HAT_RIGHT); // the search button ignores it
    EXPECT_EQ(home.cursor(), 0);
    hat(SDL_HAT_DOWN);
    EXPECT_TRUE(home.stripFocused());
}

} // namespace
