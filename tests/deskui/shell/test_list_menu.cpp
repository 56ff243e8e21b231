// The key handling every list shares: moves, edges, paging, the fast-scroll
// chain and its 200 ms boundary, confirm and back with the confirm swap, and
// the rows of a text list.
#include "list_test_support.h"
#include "shell_test_env.h"

#include "deskui/shell/command_codes.h"
#include "deskui/shell/monotonic.h"
#include "deskui/shell/text_menu.h"
#include "deskui/shell/theme.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using listtest::RecordingAction;

// Counts what reaches the unhandled-event slot.
class CountedList : public TextMenu {
public:
    // Six rows per page, no space between them and no backgrounds; the page size of 6 explains the
    // jumps in the tests below.
    explicit CountedList(int count) : TextMenu(nullptr, nullptr, 6, 0) { listtest::fillRows(*this, count); }
    // The -1 returned here is what handleCode() passes on, so callers see an unknown code as
    // "nothing happened".
    int onUnhandledEvent(int code) override
    {
        mUnhandled.push_back(code);
        return -1;
    }
    std::vector<int> mUnhandled;
};

// Replaces the clock behind the fast-scroll chain with one the tests move by hand, so gaps of 199
// and 200 ms are exact and nothing has to sleep.
class ListMoves : public testing::Test {
protected:
    void SetUp() override
    {
        shelltest::loadBuiltInSkin();
        ListMenu::sDirClock = listtest::fakeClock;
        listtest::setConfirmSwap(0);
    }
    void TearDown() override
    {
        // The clock is a static member shared by every list. Left on the fake, it would stand
        // still for later tests and make all their presses look immediate.
        ListMenu::sDirClock = monotonicMs;
        listtest::setConfirmSwap(0);
    }
    // One code well apart from the last, so no chain forms.
    int press(ListMenu &list, int code, uint64_t gapMs = 1000)
    {
        // Time moves before the code is handled, so gapMs is the distance from the previous press.
        // The fake time only grows, also from one list to the next.
        listtest::sNow += gapMs;
        return list.handleCode(code);
    }
};

TEST_F(ListMoves, TableOfMovesEdgesAndPaging)
{
    // A result of -1 means the list dealt with the code itself; any other value is handed to the
    // caller. With pages of 6, L from row 8 goes to 2 and R to 14; from row 4 and row 17 the move
    // is clamped to 0 and 19. Only "up" on row 0 depends on mWrap. On an empty list the position
    // must stay 0 and not become -1.
    struct Case {
        const char *what;
        int count, start;
        bool wrap, horizontal, lr;
        int code, pos, result;
    } table[] = {
        {"down moves", 10, 3, true, false, true, CODE_DOWN, 4, -1},
        {"down on the last row wraps", 10, 9, true, false, true, CODE_DOWN, 0, -1},
        {"down on the last row wraps without wrap too", 10, 9, false, false, true, CODE_DOWN, 0, -1},
        {"up moves", 10, 3, true, false, true, CODE_UP, 2, -1},
        {"up on row 0 wraps", 10, 0, true, false, true, CODE_UP, 9, -1},
        {"up on row 0 reports the top edge", 10, 0, false, false, true, CODE_UP, 0, CODE_LIST_TOP_EDGE},
        {"left reports the left edge", 10, 4, true, false, true, CODE_LEFT, 4, CODE_LIST_LEFT_EDGE},
        {"right reports the right edge", 10, 4, true, false, true, CODE_RIGHT, 4, CODE_LIST_RIGHT_EDGE},
        {"left pages up", 20, 8, true, true, true, CODE_LEFT, 2, -1},
        {"right pages down", 20, 8, true, true, true, CODE_RIGHT, 14, -1},
        {"L pages up", 20, 8, true, false, true, CODE_L, 2, -1},
        {"L pages up to row 0", 20, 4, true, false, true, CODE_L, 0, -1},
        {"R pages down", 20, 8, true, false, true, CODE_R, 14, -1},
        {"R pages down to the last row", 20, 17, true, false, true, CODE_R, 19, -1},
        {"L without paging is returned", 20, 8, true, false, false, CODE_L, 8, CODE_L},
        {"R without paging is returned", 20, 8, true, false, false, CODE_R, 8, CODE_R},
        {"START is returned", 5, 1, true, false, true, CODE_START, 1, CODE_START},
        {"SELECT is returned", 5, 1, true, false, true, CODE_SELECT, 1, CODE_SELECT},
        {"MENU is returned", 5, 1, true, false, true, CODE_MENU, 1, CODE_MENU},
        {"L2 is returned", 5, 1, true, false, true, CODE_L2, 1, CODE_L2},
        {"redraw is returned", 5, 1, true, false, true, CODE_REDRAW, 1, CODE_REDRAW},
        {"card mounted is returned", 5, 1, true, false, true, CODE_SDCARD_MOUNTED, 1, CODE_SDCARD_MOUNTED},
        {"down on an empty list stays on row 0", 0, 0, true, false, true, CODE_DOWN, 0, -1},
        {"up on an empty list stays on row 0", 0, 0, true, false, true, CODE_UP, 0, -1},
        {"R on an empty list stays on row 0", 0, 0, true, false, true, CODE_R, 0, -1},
        {"right paging on an empty list stays on row 0", 0, 0, true, true, true, CODE_RIGHT, 0, -1},
    };
    for (const Case &c : table) {
        // A new list for each case starts with an empty chain, so every result comes from a single
        // press.
        CountedList list(c.count);
        list.mCurrPos = c.start;
        list.mWrap = c.wrap;
        list.mHorizontalPaging = c.horizontal;
        list.mLRPaging = c.lr;
        int result = press(list, c.code);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(list.mCurrPos, c.pos) << c.what;
        // Codes returned to the caller must not reach the unhandled slot as well, or they could be
        // acted on twice.
        EXPECT_TRUE(list.mUnhandled.empty()) << c.what;
    }
}

TEST_F(ListMoves, UnknownCodesGoToTheUnhandledSlot)
{
    CountedList list(5);
    for (int code : std::vector<int>{0, CODE_MESSAGE_TIMEOUT, CODE_WIFI_SCAN_DONE, CODE_KEYBOARD_TEXT_CHANGED, 70})
        EXPECT_EQ(press(list, code), -1) << code;
    // Each code arrives exactly once and in order, which also shows that nothing was filtered out
    // before the slot.
    EXPECT_EQ(list.mUnhandled, (std::vector<int>{0, CODE_MESSAGE_TIMEOUT, CODE_WIFI_SCAN_DONE,
                                                 CODE_KEYBOARD_TEXT_CHANGED, 70}));
}

TEST_F(ListMoves, ElevenQuickRepeatsMoveThenEveryLaterOnePages)
{
    for (int code : {CODE_DOWN, CODE_UP}) {
        CountedList list(100);
        // The start is at the far end for each direction, so none of the 14 presses can meet an
        // edge and wrap.
        list.mCurrPos = code == CODE_DOWN ? 0 : 99;
        std::vector<int> seen;
        for (int i = 0; i < 14; ++i) {
            // The first press comes after a long gap and begins a new chain; the others follow
            // within the 200 ms limit.
            press(list, code, i == 0 ? 1000 : 150);
            seen.push_back(list.mCurrPos);
        }
        // Going down, eleven single steps reach row 11, then pages of 6 give 17, 23 and 29. Going
        // up from 99, they reach 88, then 82, 76 and 70.
        std::vector<int> expected;
        for (int i = 1; i <= 11; ++i)
            expected.push_back(code == CODE_DOWN ? i : 99 - i);
        for (int i = 1; i <= 3; ++i)
            expected.push_back(code == CODE_DOWN ? 11 + 6 * i : 88 - 6 * i);
        EXPECT_EQ(seen, expected) << "code " << code;
    }
}

TEST_F(ListMoves, TheChainBreaksAt200Milliseconds)
{
    // Gaps of 199 ms keep the chain: the twelfth press pages.
    CountedList kept(100);
    for (int i = 0; i < 12; ++i)
        press(kept, CODE_DOWN, i == 0 ? 1000 : 199);
    // Eleven single steps and one page: 11 + 6 = 17.
    EXPECT_EQ(kept.mCurrPos, 11 + 6);

    // One gap of 200 ms empties it: eleven more presses are needed again.
    CountedList broken(100);
    // The long gap comes before the seventh press. Six presses lie before it and six from there
    // on, so neither run is long enough to page and the cursor has made twelve single steps.
    for (int i = 0; i < 12; ++i)
        press(broken, CODE_DOWN, i == 0 ? 1000 : (i == 6 ? 200 : 199));
    EXPECT_EQ(broken.mCurrPos, 12);
    // The chain holds only the presses since the gap and is still below the length at which paging
    // starts.
    EXPECT_TRUE(broken.mDirChain.size() < ListMenu::kChainPaging);
}

TEST_F(ListMoves, AlternatingDirectionsNeverChain)
{
    CountedList list(100);
    list.mCurrPos = 50;
    for (int i = 0; i < 40; ++i) {
        // The gap of 100 ms is well inside the limit, so it is the change of direction alone that
        // empties the chain. Forty presses would page long before the end if both directions were
        // counted together.
        press(list, i % 2 ? CODE_UP : CODE_DOWN, 100);
        EXPECT_LE(list.mDirChain.size(), 1u);
        EXPECT_EQ(list.mCurrPos, i % 2 ? 50 : 51) << "press " << i;
    }
}

TEST_F(ListMoves, ChainRunsOnTheMonotonicClock)
{
    // Puts the real clock back for this test. The twelve calls follow each other directly, so
    // their gaps stay far below 200 ms and the last one pages: 11 + 6 = 17.
    ListMenu::sDirClock = monotonicMs;
    CountedList list(100);
    for (int i = 0; i < 12; ++i)
        list.handleCode(CODE_DOWN);
    EXPECT_EQ(list.mCurrPos, 17);
    // The pause is longer than 200 ms, so the chain is dropped and the next press moves by one
    // row, from 17 to 18.
    std::this_thread::sleep_for(std::chrono::milliseconds(230));
    list.handleCode(CODE_DOWN);
    EXPECT_EQ(list.mCurrPos, 18);
}

TEST_F(ListMoves, TheEventPumpFeedsTheHandling)
{
    CountedList list(10);
    // Events left by earlier tests would be handled first, so the queue is emptied before the one
    // command is posted.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ASSERT_EQ(postCommandEvent(CODE_DOWN), 0);
    EXPECT_EQ(list.eventHandling(), -1);
    EXPECT_EQ(list.mCurrPos, 1);
}

TEST_F(ListMoves, ConfirmAndBackFollowTheSwap)
{
    // The action returns 42 from its first method and 7 from its second. The swap exchanges only A
    // and B: whichever confirms gives 42 and the other gives CODE_BACK without calling the action.
    // Y confirms under both settings, and X calls the second method.
    struct Case {
        int swap, code, result, dowork, dowork2;
    } table[] = {
        {0, CODE_A, 42, 1, 0}, {0, CODE_B, CODE_BACK, 0, 0}, {1, CODE_A, CODE_BACK, 0, 0},
        {1, CODE_B, 42, 1, 0}, {0, CODE_Y, 42, 1, 0},        {1, CODE_Y, 42, 1, 0},
        {0, CODE_X, 7, 0, 1},
    };
    for (const Case &c : table) {
        listtest::setConfirmSwap(c.swap);
        TextMenu list(nullptr, nullptr, 6, 0);
        // The pointer is kept for reading the call counts, which is valid only while the list and
        // its row exist.
        auto *action = new RecordingAction(42, 7);
        list.mItemList.push_back(new TextMenuItem("Only", nullptr, action, true));
        EXPECT_EQ(press(list, c.code), c.result) << "swap " << c.swap << " code " << c.code;
        EXPECT_EQ(action->mCalls, c.dowork);
        EXPECT_EQ(action->mCalls2, c.dowork2);
        if (c.dowork || c.dowork2) {
            // The action receives the row it was started from, so one action can serve several
            // rows.
            EXPECT_EQ(action->mArg, list.mItemList[0]);
        }
    }
}

TEST_F(ListMoves, SelectWithoutResultGivesNothing)
{
    TextMenu list(nullptr, nullptr, 6, 0);
    EXPECT_EQ(list.select(), -1) << "empty list";
    EXPECT_EQ(list.xselect(), -1) << "empty list";
    list.mItemList.push_back(new TextMenuItem("No action", nullptr, nullptr, false));
    EXPECT_EQ(list.select(), -1);
    // Negative results are all reduced to -1, so -5 and -3 never reach the caller as codes. The
    // call counts below show that the action still ran once each way.
    auto *negative = new RecordingAction(-5, -3);
    list.mItemList.push_back(new TextMenuItem("Negative", nullptr, negative, true));
    list.mCurrPos = 1;
    EXPECT_EQ(list.select(), -1);
    EXPECT_EQ(list.xselect(), -1);
    EXPECT_EQ(negative->mCalls, 1);
    EXPECT_EQ(negative->mCalls2, 1);
}

TEST_F(ListMoves, RestorePositionTakesOnlyWhatFits)
{
    // The list has 8 rows, so valid positions are 0 to 7. The cursor and the page are judged
    // separately: {5, 10, 3} keeps cursor 5 but resets the page, while {9, 2, 7} resets the cursor
    // and keeps the page. A page is taken or dropped as a pair, never one end alone.
    struct Case {
        int pos, first, last, wantPos, wantFirst, wantLast;
    } table[] = {
        {5, 10, 3, 5, 0, 0}, // the page is out of range
        {5, 2, 7, 5, 2, 7},  {9, 2, 7, 0, 2, 7}, {-1, -1, 4, 0, 0, 0},
        {5, 6, 3, 5, 0, 0}, // a page that ends before it starts
    };
    for (const Case &c : table) {
        CountedList list(8);
        list.restorePos(c.pos, c.first, c.last);
        EXPECT_EQ(list.mCurrPos, c.wantPos);
        EXPECT_EQ(list.mPageStart, c.wantFirst);
        EXPECT_EQ(list.mPageEnd, c.wantLast);
    }
}

TEST_F(ListMoves, RemovingAndClearingRows)
{
    TextMenu list(nullptr, nullptr, 6, 0);
    listtest::fillRows(list, 4);
    list.removeItem(1);
    // Neither 7 nor -1 is a row of the remaining three, and both calls are ignored.
    list.removeItem(7);
    list.removeItem(-1);
    ASSERT_EQ(list.getListNum(), 3);
    // The rows behind the removed one move up, so index 1 now holds what was index 2.
    EXPECT_EQ(list.itemAt(1)->getLabel(), "Row 2");
    EXPECT_EQ(list.getItemByIndex(3), nullptr);
    EXPECT_EQ(list.getItemByIndex(-1), nullptr);
    list.clearItemList();
    EXPECT_EQ(list.getListNum(), 0);
}

TEST(TextMenuItemTest, LabelsSubLabelsAndPictures)
{
    TextMenuItem item(nullptr, nullptr, nullptr, false);
    EXPECT_EQ(item.getLabel(), "") << "no label and no id";
    // The id is used only while the label text is empty. 213 lies just past the last string and
    // gives the language table's marker instead of an empty row.
    item.mLabelId = 213;
    EXPECT_EQ(item.getLabel(), "wrongbeef");
    item.mLabelId = 144;
    EXPECT_EQ(item.getLabel(), "None");
    // A text given directly wins over the id, which is still set to 144 here.
    item.mLabel = "Given";
    EXPECT_EQ(item.getLabel(), "Given");

    item.mSubLabel = "Sub";
    EXPECT_EQ(item.getSubLabel(), "") << "hidden until switched on";
    item.mHasSubLabel = true;
    EXPECT_EQ(item.getSubLabel(), "Sub");
    // Sub-labels follow the same order: once the text is empty, the id supplies it.
    item.mSubLabel.clear();
    item.mSubLabelId = 76;
    EXPECT_EQ(item.getSubLabel(), "Loading");

    EXPECT_EQ(item.getThemePath(), "") << "no action";
    auto *launch = new RecordingAction(0, 0, "/ignored.png");
    // The picture depends on mWinType: 3 and 47 use mAppPicture, while 23 uses the path given to
    // the constructor. The item keeps using the same action, so changing the type affects the next
    // call at once.
    launch->mWinType = 3;
    launch->mAppPicture = "/apps/x/icon.png";
    TextMenuItem appRow("App", nullptr, launch, true);
    EXPECT_EQ(appRow.getThemePath(), "/apps/x/icon.png");
    launch->mWinType = 47;
    EXPECT_EQ(appRow.getThemePath(), "/apps/x/icon.png");
    launch->mWinType = 23;
    EXPECT_EQ(appRow.getThemePath(), "/ignored.png");
}

TEST(TextMenuDrawerTest, RowHeightArithmetic)
{
    // The height is (580 - space * (rows - 1)) / rows, rounded down. Six rows with 10 between give
    // 530 / 6 = 88, and a negative space of -10 with four rows gives 610 / 4 = 152. No rows, a
    // negative count, or gaps that use up the whole 580 give 0 instead of a division by zero or a
    // negative height.
    struct Case {
        int rows, space, height;
    } table[] = {
        {6, 0, 96}, {6, 10, 88}, {1, 0, 580}, {4, -10, 152}, {0, 10, 0}, {-3, 0, 0}, {100, 10, 0}, {6, 200, 0},
    };
    for (const Case &c : table)
        EXPECT_EQ(TextMenuDrawer::rowHeightFor(c.rows, c.space), c.height) << c.rows << " rows, " << c.space;
}

TEST(TextMenuDrawerTest, PageFollowsTheCursor)
{
    shelltest::loadBuiltInSkin();
    struct Step {
        int cursor, start, end;
    };
    // The page moves only as far as needed to keep the cursor visible. Cursor 6 leaves page 0-5
    // and makes it 1-6; 19 gives 14-19. Cursor 13 then lies above that page and becomes its first
    // row, giving 13-18. With three rows the page ends at row 2.
    struct Case {
        int count;
        std::vector<Step> steps;
    } table[] = {
        {20, {{0, 0, 5}, {5, 0, 5}, {6, 1, 6}, {0, 0, 5}, {19, 14, 19}, {13, 13, 18}}},
        {3, {{0, 0, 2}, {2, 0, 2}}},
        {8, {{12, 2, 7}}}, // a cursor beyond the rows comes back to the last
    };
    for (const Case &c : table) {
        TextMenu list(nullptr, nullptr, 6, 0);
        listtest::fillRows(list, c.count);
        // The steps share one list on purpose, because the result depends on where the previous
        // step left the page.
        for (const Step &s : c.steps) {
            list.mCurrPos = s.cursor;
            list.placePage(c.count);
            EXPECT_EQ(list.mPageStart, s.start) << c.count << " rows, cursor " << s.cursor;
            EXPECT_EQ(list.mPageEnd, s.end) << c.count << " rows, cursor " << s.cursor;
        }
    }
}

} // namespace

namespace {

TEST(TextMenuDrawerTest, AThemeChangeSwapsTheRowBackgrounds)
{
    shelltest::loadBuiltInSkin();
    TextMenu list("skin/bg-menu-item.png", nullptr, 6, 0);
    ASSERT_NE(list.mFocusBg, nullptr);
    // The pointer serves only to show that the first refresh() keeps the surface. It is not used
    // after the theme change, when the old surface may be gone.
    OrvaniSurface *before = list.mFocusBg;
    list.refresh();
    EXPECT_EQ(list.mFocusBg, before) << "same theme: nothing reloaded";

    // gThemePath is global, so the original pointer is kept and put back at the end. The temporary
    // path comes from strdup because it is released with free().
    char *saved = gThemePath;
    gThemePath = strdup("/tmp/another-theme/");
    list.refresh();
    // The list remembers the theme its pictures came from, and a difference from gThemePath is
    // what makes refresh() load them again.
    EXPECT_EQ(list.mThemePath, "/tmp/another-theme/");
    ASSERT_NE(list.mFocusBg, nullptr);
    EXPECT_EQ(list.mFocusBg->getWidth(), 848) << "the short one-line row of the new theme (here the built-in one)";
    EXPECT_EQ(list.mNormalBg, nullptr) << "a list without a normal background gets none";
    EXPECT_NE(list.mStarIcon, nullptr);
    free(gThemePath);
    gThemePath = saved;
}

} // namespace
