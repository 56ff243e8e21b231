// Icon grids and strips: the moves of a grid and of a strip, the page steps
// the drawing makes, choosing a cell and edit mode.
#include "list_test_support.h"
#include "shell_test_env.h"

#include "deskui/shell/command_codes.h"
#include "deskui/shell/icon_menu.h"
#include "deskui/shell/icon_menu_choices.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Drives an IconMenu through its public fields and handleGridCode, and reads the outcome back from
// the same fields. Helpers fill a menu with numbered cells; a test then sets position, page or
// strip slot by hand, sends one code and compares the result code and the new state. A menu of one
// row behaves as a strip with a slot, one of several rows as a paged grid whose page draw() brings
// up to date. Choosing a cell runs through global hooks and a global confirm swap, which the
// fixture resets around each test.
IconMenuItem *cell(int index, int kind = 12, void *data = nullptr)
{
    std::string title = "Cell " + std::to_string(index);
    return new IconMenuItem(title.c_str(), nullptr, "skin/grid-item-bg-f.png", "skin/grid-item-bg-n.png", nullptr,
                            nullptr, nullptr, nullptr, kind, data, false, "", "", "");
}

// Titles count from 0, so on a new menu the item at index 2 is "Cell 2". On a strip each insert
// may also move mStripSlot, so a test that needs a given slot sets it after filling.
void fill(IconMenu &menu, int count)
{
    for (int i = 0; i < count; ++i)
        menu.insertItem(cell(i));
}

class IconMenuTest : public testing::Test {
protected:
    void SetUp() override
    {
        shelltest::loadBuiltInSkin();
        listtest::setConfirmSwap(0);
    }
    void TearDown() override
    {
        // The swap and the hooks are globals that outlive a test. A hook left set could write
        // through a pointer to a local of a finished test, as the launch counter of the edit mode
        // test would.
        listtest::setConfirmSwap(0);
        gIconMenuLaunchApp = nullptr;
        gIconMenuOpenTab = nullptr;
        gIconMenuOpenList = nullptr;
    }
};

TEST_F(IconMenuTest, TableOfGridMoves)
{
    // A page of 2 rows x 4 columns; the page is where a drawing left it.
    struct Case {
        const char *what;
        // start and end are the first and last index of the page, both inclusive, before the move.
        // With 10 items on 2 x 4 cells the pages are 0..7 and 8..9.
        int count, pos, start, end;
        bool wrap;
        // The wanted page is the one right after the code, before a draw. Right from 3 to 8 leaves
        // 0..7 in place, while right from 7 lands on 8 and sets 8..9: the same row would be item
        // 12, which 10 items do not have.
        int code, wantPos, wantResult, wantStart, wantEnd;
    } table[] = {
        {"right moves", 10, 1, 0, 7, true, CODE_RIGHT, 2, 0, 0, 7},
        {"right from the last column goes to the next page", 10, 3, 0, 7, true, CODE_RIGHT, 8, 0, 0, 7},
        {"right on the last item of one page goes back a row", 6, 5, 0, 5, true, CODE_RIGHT, 4, 0, 0, 7},
        {"right past the short last page wraps to item 0", 10, 9, 8, 9, true, CODE_RIGHT, 0, 0, 0, 7},
        {"right into a shorter next page lands on its last row", 10, 7, 0, 7, true, CODE_RIGHT, 8, 0, 8, 9},
        {"left moves", 10, 2, 0, 7, true, CODE_LEFT, 1, 0, 0, 7},
        {"left from the first column goes to the previous page", 10, 8, 8, 9, true, CODE_LEFT, 3, 0, 8, 9},
        {"left on item 0 goes to the last item's page", 10, 0, 0, 7, true, CODE_LEFT, 9, 0, 8, 9},
        {"left on item 0 of a full last page", 16, 0, 0, 7, true, CODE_LEFT, 15, 0, 8, 15},
        {"up moves a row", 10, 5, 0, 7, true, CODE_UP, 1, 0, 0, 7},
        {"up on the top row wraps to the bottom row", 10, 1, 0, 7, true, CODE_UP, 5, 0, 0, 7},
        {"up on the top row without wrap is the edge", 10, 1, 0, 7, false, CODE_UP, 1, CODE_LIST_TOP_EDGE, 0, 7},
        {"up on a short page stays on the page", 10, 9, 8, 9, true, CODE_UP, 9, 0, 8, 9},
        {"down moves a row", 10, 2, 0, 7, true, CODE_DOWN, 6, 0, 0, 7},
        {"down on the bottom row goes to the top row", 10, 6, 0, 7, true, CODE_DOWN, 2, 0, 0, 7},
        {"down into a missing cell stays on the page", 10, 8, 8, 9, true, CODE_DOWN, 9, 0, 8, 9},
    };
    for (const Case &c : table) {
        IconMenu menu(2, 4);
        fill(menu, c.count);
        // The state is written directly, so each case starts from its own page without a draw, and
        // a new menu per case keeps one move from affecting the next.
        menu.mCurrPos = c.pos;
        menu.mPageStart = c.start;
        menu.mPageEnd = c.end;
        menu.mWrap = c.wrap;
        EXPECT_EQ(menu.handleGridCode(c.code), c.wantResult) << c.what;
        EXPECT_EQ(menu.mCurrPos, c.wantPos) << c.what;
        EXPECT_EQ(menu.mPageStart, c.wantStart) << c.what;
        EXPECT_EQ(menu.mPageEnd, c.wantEnd) << c.what;
    }
}

TEST_F(IconMenuTest, ColumnsOfOneNeverMoveUpOrDown)
{
    IconMenu menu(3, 1);
    fill(menu, 3);
    EXPECT_EQ(menu.handleGridCode(CODE_UP), 0);
    // Wrap decides just the answer here: item 0 stays focused either way, but without wrap the
    // caller learns that the top edge was hit.
    menu.mWrap = false;
    EXPECT_EQ(menu.handleGridCode(CODE_UP), CODE_LIST_TOP_EDGE);
    EXPECT_EQ(menu.handleGridCode(CODE_DOWN), 0);
    EXPECT_EQ(menu.mCurrPos, 0);
}

TEST_F(IconMenuTest, TableOfStripMoves)
{
    struct Case {
        const char *what;
        // pos is the focused item and slot its column in the strip. From item 4 in slot 3 of 9
        // items, right gives item 5 still in slot 3; the last slot, 4, is taken when the last
        // item, 8, is reached. Going left, slot 0 is likewise kept for item 0.
        int count, cols, pos, slot, code, wantPos, wantSlot;
    } table[] = {
        {"right moves the slot along", 9, 5, 0, 0, CODE_RIGHT, 1, 1},
        {"the slot stops short of the strip's end", 9, 5, 4, 3, CODE_RIGHT, 5, 3},
        {"5 items in 5 columns: right from item 3", 5, 5, 3, 3, CODE_RIGHT, 4, 4},
        {"second-to-last of a longer list", 9, 5, 7, 3, CODE_RIGHT, 8, 4},
        {"right on the last item wraps", 9, 5, 8, 4, CODE_RIGHT, 0, 0},
        {"left on item 1", 9, 5, 1, 1, CODE_LEFT, 0, 0},
        {"left from item 2 on", 9, 5, 5, 3, CODE_LEFT, 4, 2},
        {"left keeps the slot at 1", 9, 5, 5, 1, CODE_LEFT, 4, 1},
        {"left on item 0 of a short list", 4, 5, 0, 0, CODE_LEFT, 3, 3},
        {"left on item 0 of a long list", 9, 5, 0, 0, CODE_LEFT, 8, 4},
    };
    for (const Case &c : table) {
        IconMenu menu(1, c.cols);
        fill(menu, c.count);
        // This has to follow fill(), because inserting the fifth item into five columns moves the
        // slot by itself.
        menu.mCurrPos = c.pos;
        menu.mStripSlot = c.slot;
        EXPECT_EQ(menu.handleGridCode(c.code), 0) << c.what;
        EXPECT_EQ(menu.mCurrPos, c.wantPos) << c.what;
        EXPECT_EQ(menu.mStripSlot, c.wantSlot) << c.what;
    }
}

TEST_F(IconMenuTest, InsertingCentresTheStripSlot)
{
    IconMenu strip(1, 5);
    fill(strip, 4);
    EXPECT_EQ(strip.mStripSlot, 0);
    // The fifth item fills the five columns, and that is when the slot goes from 0 to 1; with four
    // items it was still 0.
    strip.insertItem(cell(4));
    EXPECT_EQ(strip.mStripSlot, 1);
    IconMenu narrow(1, 1);
    fill(narrow, 3);
    EXPECT_EQ(narrow.mStripSlot, 0) << "never left of the strip";
    // An index equal to the item count is already out of range and gives null; 2 is the last valid
    // one here.
    EXPECT_EQ(narrow.getItemByIndex(3), nullptr);
    EXPECT_EQ(static_cast<IconMenuItem *>(narrow.getItemByIndex(2))->mTitle, "Cell 2");
}

TEST_F(IconMenuTest, CodesGivenBackOrSwallowed)
{
    IconMenu menu(2, 4);
    fill(menu, 3);
    // These codes come back unchanged, so a caller can still act on them; the next group is
    // answered with 0.
    for (int code : {9, 10, 11, 12, 13, 25, 44, 45, 46, 47, 48, 49})
        EXPECT_EQ(menu.handleGridCode(code), code) << code;
    for (int code : {0, 14, 15, 19, 28, 43, 59, 70})
        EXPECT_EQ(menu.handleGridCode(code), 0) << code;
    // X is translated rather than passed on or swallowed: it answers CODE_BACK even though a cell
    // is focused.
    EXPECT_EQ(menu.handleGridCode(CODE_X), CODE_BACK);
}

// The hooks are plain function pointers, so their lambdas cannot capture locals and record into
// statics instead. The starting values differ from the expected tab 18, list 12 and kind 47, so a
// hook that did not run shows up.
struct Chosen {
    static inline int app = 0, tab = -1, list = 0;
    static inline int kind = -1;
};

TEST_F(IconMenuTest, ChoosingACellFollowsItsKindAndTheSwap)
{
    gIconMenuLaunchApp = [](AppItem *, int kind) -> int {
        ++Chosen::app;
        Chosen::kind = kind;
        return CODE_LAUNCH;
    };
    gIconMenuOpenTab = [](int id) {
        Chosen::tab = id;
        return 0;
    };
    gIconMenuOpenList = [](IconMenuItem *item) {
        Chosen::list = item->mKind;
        return 0;
    };
    int app = 0; // the cell's data, handed on untouched
    IconMenu menu(2, 4);
    // Three cells for three outcomes: this one carries data and launches, the next is built from
    // the number 18 and opens that tab, the last has neither and opens its list.
    menu.insertItem(cell(0, 47, &app));
    menu.insertItem(new IconMenuItem(18, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                                     false, "", "", ""));
    menu.insertItem(cell(2, 12));

    EXPECT_EQ(menu.handleGridCode(CODE_A), CODE_LAUNCH);
    EXPECT_EQ(Chosen::kind, 47);
    EXPECT_EQ(menu.handleGridCode(CODE_B), CODE_BACK);
    // The same menu answers differently after this, so the swap is looked up at each key press and
    // not kept from construction.
    listtest::setConfirmSwap(1);
    EXPECT_EQ(menu.handleGridCode(CODE_A), CODE_BACK);
    EXPECT_EQ(menu.handleGridCode(CODE_B), CODE_LAUNCH);
    // One launch from A before the swap and one from B after it; the two presses that answered
    // CODE_BACK added none.
    EXPECT_EQ(Chosen::app, 2);
    menu.mCurrPos = 1;
    // Y chooses the focused cell too, here with the swap still on.
    EXPECT_EQ(menu.handleGridCode(CODE_Y), 0);
    EXPECT_EQ(Chosen::tab, 18);
    menu.mCurrPos = 2;
    EXPECT_EQ(menu.handleGridCode(CODE_Y), 0);
    EXPECT_EQ(Chosen::list, 12);
}

// The checked state lives in mKind itself: 1 is checked, everything else is not. A cell of kind 3
// therefore goes to 1 and then to 0, and its first kind is lost.
class CountingEditor : public EditorProvider {
public:
    explicit CountingEditor(int *saves) : mSaves(saves) {}
    bool isItemChecked(IconMenuItem *item) override { return item->mKind == 1; }
    void switchItemCheckState(IconMenuItem *item) override { item->mKind = item->mKind == 1 ? 0 : 1; }
    void save() override { ++*mSaves; }
    int *mSaves;
};

TEST_F(IconMenuTest, EditModeTogglesAndSavesOnTheWayOut)
{
    int launches = 0, saves = 0;
    // A static can be used in a lambda without a capture, which keeps the lambda convertible to
    // the hook's function pointer type.
    static int *sLaunches = &launches;
    gIconMenuLaunchApp = [](AppItem *, int) -> int {
        ++*sLaunches;
        return CODE_LAUNCH;
    };
    int app = 0;
    {
        // The inner block ends the menu's life before the last checks. saves is 0 inside it and 1
        // after it, so the save comes from destroying the menu, once for both toggles.
        IconMenu menu(2, 4);
        menu.insertItem(cell(0, 3, &app));
        menu.mEditor = new CountingEditor(&saves);
        EXPECT_EQ(menu.handleGridCode(CODE_A), 0);
        EXPECT_EQ(menu.mItems[0]->mKind, 1);
        // onSelected takes the same path as the confirm key: the second toggle brings the kind
        // from 1 to 0.
        EXPECT_EQ(menu.onSelected(1), 0);
        EXPECT_EQ(menu.mItems[0]->mKind, 0);
        EXPECT_EQ(saves, 0);
    }
    EXPECT_EQ(launches, 0) << "edit mode never launches";
    EXPECT_EQ(saves, 1);
}

TEST_F(IconMenuTest, NothingToChooseInAnEmptyGrid)
{
    IconMenu menu(2, 4);
    EXPECT_EQ(menu.onSelected(1), -1);
    // Left on item 0 normally goes to the last item, which would be index -1 with no items; the
    // position has to stay 0 through all four moves.
    for (int code : {CODE_LEFT, CODE_RIGHT, CODE_UP, CODE_DOWN})
        menu.handleGridCode(code);
    EXPECT_EQ(menu.mCurrPos, 0);
}

TEST_F(IconMenuTest, GridPageStepsWhenDrawn)
{
    IconMenu menu(2, 4);
    fill(menu, 20);
    shelltest::clearScreen();
    menu.draw();
    EXPECT_EQ(menu.mPageStart, 0);
    EXPECT_EQ(menu.mPageEnd, 7);
    // Item 7 is in the second row of page 0..7, so right aims at the second row of the next page:
    // 8 + 4 = 12, which exists among 20 items.
    menu.mCurrPos = 7;
    menu.handleGridCode(CODE_RIGHT);
    menu.draw();
    EXPECT_EQ(menu.mCurrPos, 12) << "the same row on the next page";
    EXPECT_EQ(menu.mPageStart, 8);
    EXPECT_EQ(menu.mPageEnd, 15);
    menu.mCurrPos = 16;
    menu.draw();
    EXPECT_EQ(menu.mPageStart, 16);
    // The last page ends at the last item, 19, and not at 23 as a full page would.
    EXPECT_EQ(menu.mPageEnd, 19);
    menu.mCurrPos = 2; // two pages back in one go
    menu.draw();
    EXPECT_EQ(menu.mPageStart, 0);
    EXPECT_EQ(menu.mPageEnd, 7);
    menu.handleGridCode(CODE_LEFT);
    menu.handleGridCode(CODE_LEFT);
    // Three steps from item 2: 1, 0, then round to 19.
    menu.handleGridCode(CODE_LEFT);
    EXPECT_EQ(menu.mCurrPos, 19) << "left through item 0";
    menu.draw();
    EXPECT_EQ(menu.mPageStart, 16);
    EXPECT_EQ(menu.mPageEnd, 19);
}

} // namespace
