// The settings page framework (keys with and without the confirm-button
// swap, the visible rows) and the pages built on it: their rows in order,
// the rows that follow state, and what closing them saves.
#include "common/localized_json.h"
#include "common/settings_store.h"
#include "deskui/settings/setting_handler.h"
#include "deskui/shell/action.h"
#include "deskui/settings/setting_items.h"
#include "deskui/settings/setting_menu.h"
#include "deskui/settings/settings_pages.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/text.h"
#include "deskui/shell/theme.h"
#include "deskui/shell/window.h"
#include "deskui/shell/window_registry.h"
#include "sandbox_support.h"
#include "inert_window.h"
#include "shell_test_env.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {
// Closing a settings page may write this file. The tests below delete it first, so finding it
// afterwards proves that the close under test wrote it.
const char kSettingsFile[] = "/mnt/UDISK/system.json";

// Counts its runs and keeps the argument of the last one. The key table expects -1 whenever an
// action has run, so a page that handed on the 25 returned here would fail it.
class CountingAction : public Action {
public:
    int dowork(void *arg) override
    {
        ++calls;
        lastArg = arg;
        return 25;
    }
    int calls = 0;
    void *lastArg = nullptr;
};

// Starts off and counts into an int owned by the test. Each setValue call counts, even one that
// sets the value it already has, so a key that toggled twice would show as 2.
class CountingSwitch : public SwitchHandler {
public:
    explicit CountingSwitch(int *toggles) : mToggles(toggles) {}
    bool getValue() override { return mOn; }
    void setValue(bool on) override
    {
        mOn = on;
        ++*mToggles;
    }

private:
    int *mToggles;
    bool mOn = false;
};

// Records each key passed to it in a vector owned by the test, whose size is then the number of
// steps taken. The shown value is a literal, so the returned pointer stays valid.
class CountingValue : public ValueHandler {
public:
    explicit CountingValue(std::vector<int> *keys) : mKeys(keys) {}
    void changeValue(int key) override { mKeys->push_back(key); }
    const char *getShowValue() override { return "v"; }

private:
    std::vector<int> *mKeys;
};

// Finds the row's label index by trying each row class that has one. Any other row, and a null
// pointer, gives -1000, which no expected list contains, so an unexpected row shows up as a
// mismatch.
int labelOf(ItemDrawable *row)
{
    if (auto *item = dynamic_cast<SettingItem *>(row))
        return item->mLabelIndex;
    if (auto *item = dynamic_cast<SettingSwitchItem *>(row))
        return item->mLabelIndex;
    if (auto *item = dynamic_cast<SettingValueItem *>(row))
        return item->mLabelIndex;
    return -1000;
}

// Gives one entry per row in page order, so comparing the result with a list checks the number of
// rows and their order as well as their labels.
std::vector<int> labelsOf(const SettingMenu &page)
{
    std::vector<int> labels;
    for (ItemDrawable *row : page.mRows)
        labels.push_back(labelOf(row));
    return labels;
}

// The slot lies in shared state that outlives a single test. A test that presses A or B therefore
// sets it first, and one that turns the swap on must put it back to 0.
void setSwap(int value)
{
    SetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP, value);
}

// Row 0 a switch with an action, row 1 a value row with an action, row 2
// an action row, row 3 a plain row.
struct KeyPage {
    // The page is declared before toggles and steps and so is destroyed after them. The counting
    // handlers keep pointers to both, which is why they must not touch their counters when they
    // are destroyed.
    SettingMenu page;
    int toggles = 0;
    std::vector<int> steps;
    CountingAction *switchAction = new CountingAction();
    CountingAction *valueAction = new CountingAction();
    CountingAction *rowAction = new CountingAction();

    KeyPage()
    {
        // The row images are null because this fixture is only sent keys and never drawn. The row
        // order matters: the tests address the rows by their index.
        page.addRow(new SettingSwitchItem(switchAction, nullptr, nullptr, nullptr, nullptr, 139,
                                          new CountingSwitch(&toggles)));
        page.addRow(new SettingValueItem(valueAction, nullptr, nullptr, ValueRowImages(), 26,
                                         new CountingValue(&steps)));
        page.addRow(new SettingItem(rowAction, nullptr, nullptr, nullptr, 30, "", ""));
        page.insertSettingItem(59, "plain");
    }
};

TEST(SettingMenuKeys, ConfirmBackAndRowKeysFollowTheSwap)
{
    struct Case {
        int swap, row, code, result, toggles;
        size_t steps;
        int switchCalls, valueCalls, rowCalls;
    };
    // Each line gives the swap, the row and the key, then the expected result, toggles, value
    // steps and runs of the switch, value and row actions. For example, {1, 0, CODE_B, -1, 1, 0,
    // 0, 0, 0} says that with the swap on, B on the switch row toggles once, stays on the page and
    // runs no action.
    const Case cases[] = {
        // On a switch row the confirm button and Y toggle; nothing runs its action.
        {0, 0, CODE_A, -1, 1, 0, 0, 0, 0},
        {0, 0, CODE_B, CODE_BACK, 0, 0, 0, 0, 0},
        {1, 0, CODE_B, -1, 1, 0, 0, 0, 0},
        {1, 0, CODE_A, CODE_BACK, 0, 0, 0, 0, 0},
        {0, 0, CODE_Y, -1, 1, 0, 0, 0, 0},
        {1, 0, CODE_Y, -1, 1, 0, 0, 0, 0},
        {0, 0, CODE_LEFT, -1, 1, 0, 0, 0, 0},
        {1, 0, CODE_RIGHT, -1, 1, 0, 0, 0, 0},
        // A value row steps on LEFT and RIGHT and runs its action on confirm.
        {0, 1, CODE_LEFT, -1, 0, 1, 0, 0, 0},
        {0, 1, CODE_A, -1, 0, 0, 0, 1, 0},
        {1, 1, CODE_B, -1, 0, 0, 0, 1, 0},
        {0, 1, CODE_Y, -1, 0, 0, 0, 1, 0},
        // An action row: confirm runs it, LEFT does nothing.
        {0, 2, CODE_A, -1, 0, 0, 0, 0, 1},
        {1, 2, CODE_B, -1, 0, 0, 0, 0, 1},
        {0, 2, CODE_LEFT, -1, 0, 0, 0, 0, 0},
        {0, 2, CODE_RIGHT, -1, 0, 0, 0, 0, 0},
        // X always leaves; MENU goes to the window; the rest means nothing.
        {0, 0, CODE_X, CODE_BACK, 0, 0, 0, 0, 0},
        {1, 2, CODE_X, CODE_BACK, 0, 0, 0, 0, 0},
        {0, 1, CODE_MENU, CODE_MENU, 0, 0, 0, 0, 0},
        {0, 1, CODE_START, -1, 0, 0, 0, 0, 0},
        {0, 1, CODE_L, -1, 0, 0, 0, 0, 0},
        {0, 3, CODE_A, -1, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "swap " << c.swap << " row " << c.row << " code " << c.code);
        setSwap(c.swap);
        // A new page for each case starts every counter at zero, so the expected numbers are those
        // of a single key press.
        KeyPage fixture;
        fixture.page.mCurrPos = c.row;
        EXPECT_EQ(fixture.page.handleSettingCode(c.code), c.result);
        EXPECT_EQ(fixture.toggles, c.toggles);
        EXPECT_EQ(fixture.steps.size(), c.steps);
        EXPECT_EQ(fixture.switchAction->calls, c.switchCalls);
        EXPECT_EQ(fixture.valueAction->calls, c.valueCalls);
        EXPECT_EQ(fixture.rowAction->calls, c.rowCalls);
    }
    setSwap(0);
}

// Uses row 2 so that handing over the first row would fail. The argument is compared as a plain
// address, so it must be the same pointer that rowAt returns.
TEST(SettingMenuKeys, AnActionGetsItsRow)
{
    setSwap(0);
    KeyPage fixture;
    fixture.page.mCurrPos = 2;
    fixture.page.handleSettingCode(CODE_A);
    EXPECT_EQ(fixture.rowAction->lastArg, fixture.page.rowAt(2));
}

// The fixture has four rows and starts on row 0: UP wraps to 3, DOWN wraps back to 0, and the next
// DOWN moves to 1.
TEST(SettingMenuKeys, UpAndDownMoveAndWrap)
{
    KeyPage fixture;
    fixture.page.handleSettingCode(CODE_UP);
    EXPECT_EQ(fixture.page.mCurrPos, 3);
    fixture.page.handleSettingCode(CODE_DOWN);
    EXPECT_EQ(fixture.page.mCurrPos, 0);
    fixture.page.handleSettingCode(CODE_DOWN);
    EXPECT_EQ(fixture.page.mCurrPos, 1);
}

// Six rows fit, and mPageStart and mPageEnd are both inclusive. With eight rows, six DOWNs put the
// cursor on 6 and the window on 1 to 6; the seventh gives 2 to 7. placeVisibleRows is called
// before each look at the two fields, after the keys have moved the cursor.
TEST(SettingMenuRows, TheVisibleWindowScrollsByOneRow)
{
    SettingMenu page;
    for (int i = 0; i < 8; ++i)
        page.insertSettingItem(59, "row");
    page.placeVisibleRows();
    EXPECT_EQ(page.mPageStart, 0);
    EXPECT_EQ(page.mPageEnd, 5);
    for (int i = 0; i < 6; ++i)
        page.handleSettingCode(CODE_DOWN);
    page.placeVisibleRows();
    EXPECT_EQ(page.mPageStart, 1);
    EXPECT_EQ(page.mPageEnd, 6);
    page.handleSettingCode(CODE_DOWN);
    page.placeVisibleRows();
    EXPECT_EQ(page.mPageStart, 2);
    EXPECT_EQ(page.mPageEnd, 7);
    // Down on the last row goes to the top, which shows the first six.
    page.handleSettingCode(CODE_DOWN);
    page.placeVisibleRows();
    EXPECT_EQ(page.mPageStart, 0);
    EXPECT_EQ(page.mPageEnd, 5);

    // With fewer rows than fit, the window ends at the last row, here 2, and not at 5.
    SettingMenu small;
    for (int i = 0; i < 3; ++i)
        small.insertSettingItem(59, "row");
    small.placeVisibleRows();
    EXPECT_EQ(small.mPageStart, 0);
    EXPECT_EQ(small.mPageEnd, 2);
}

// The text is 65 bytes long. A plain cut at 63 would keep the first byte of the three-byte
// character and leave invalid UTF-8, so the whole character has to go and 62 bytes remain.
TEST(SettingMenuRows, ValueTextIsCutOnACharacterBoundary)
{
    class LongText : public ValueHandler {
    public:
        void changeValue(int) override {}
        const char *getShowValue() override { return mText.c_str(); }
        // 62 ASCII bytes, then a three-byte character across the 63-byte limit.
        std::string mText = std::string(62, 'a') + "\xe4\xb8\xad";
    };
    SettingValueItem row(nullptr, nullptr, nullptr, ValueRowImages(), 26, new LongText());
    EXPECT_EQ(std::string(row.valueText()), std::string(62, 'a'));
}

// A label too long for its row (a 120-character theme name) is cut where
// the next part of the row begins, the tick, the value, the switch or the
// arrows, and never runs off the row.
TEST(SettingMenuRows, LongLabelsStopBeforeTheRestOfTheRow)
{
    shelltest::loadBuiltInSkin();
    const std::string longText(120, 'W');
    // The switch and value rows take a label index and not a text, so the long text is planted in
    // the language table under this index. The other rows are given the text directly.
    const int kLongLabel = 139;
    setSystemLanguage("en.lang");
    sLangStrs.resize(1);
    sLangStrs[0].name = "en.lang";
    sLangStrs[0].strings[kLongLabel] = longText;
    // The rows receive raw pointers to these surfaces. The owners, like toggles and steps below,
    // are declared before the cases and so outlive the rows that use them.
    auto image = [](const char *name) { return std::unique_ptr<OrvaniSurface>(LoadOrvaniSurface("../res/", name)); };
    auto tick = image("skin/tick-focused.png");
    auto on = image("skin/sw-on.png");
    auto off = image("skin/sw-off.png");
    auto left = image("skin/ic-left-arrow-n.png");
    auto right = image("skin/ic-right-arrow-n.png");
    ASSERT_TRUE(tick && on && off && left && right);
    ValueRowImages arrows;
    arrows.leftNormal = left.get();
    arrows.rightNormal = right.get();
    int toggles = 0;
    std::vector<int> steps;

    const SDL_Rect rowRect = {10, 80, 1260, 96};
    const int rowEnd = rowRect.x + rowRect.w;
    // The row spans x 10 to 1270, and its content ends 25 pixels earlier, at 1245. The tick and
    // the value are placed back from there by their own widths.
    const int textEnd = rowEnd - 25;
    const int tickX = textEnd - tick->getWidth();
    const char value[] = "9G/29G";
    const int valueX = textEnd - DrawString(gListFontTxt, SDL_Rect{0, 0, 0, 0}, value, gListColorTxt, false, true);
    struct Case {
        const char *what;
        std::unique_ptr<ItemDrawable> row;
        int freeFrom, freeTo; // nothing of the label in [freeFrom, freeTo)
    };
    // Each range is a strip that must stay dark. Where another part follows the label, it is the
    // 10 pixels before that part, which lights pixels of its own: the switch starts at 10 + 1150 =
    // 1160, so the strip is 1150 to 1160. Where nothing follows, it is the margin from 1245 to
    // 1270.
    Case cases[] = {
        {"a ticked theme row", std::make_unique<SettingItem>(nullptr, nullptr, nullptr, tick.get(), -1, longText, ""),
         tickX - 10, tickX},
        {"a theme row", std::make_unique<SettingItem>(nullptr, nullptr, nullptr, nullptr, -1, longText, ""), textEnd,
         rowEnd},
        {"a row with a value", std::make_unique<SettingItem>(nullptr, nullptr, nullptr, nullptr, -1, longText, value),
         valueX - 10, valueX},
        {"a switch row",
         std::make_unique<SettingSwitchItem>(nullptr, nullptr, nullptr, on.get(), off.get(), kLongLabel,
                                             new CountingSwitch(&toggles)),
         rowRect.x + 1150 - 10, rowRect.x + 1150},
        {"a value row",
         std::make_unique<SettingValueItem>(nullptr, nullptr, nullptr, arrows, kLongLabel, new CountingValue(&steps)),
         rowRect.x + 745 - 10, rowRect.x + 745},
        {"a language row without its icon",
         std::make_unique<SettingIconItem>(nullptr, nullptr, nullptr, nullptr, longText), textEnd, rowEnd},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        shelltest::clearScreen();
        SDL_Rect rect = rowRect;
        c.row->draw(rect, false);
        std::vector<uint32_t> screen = shelltest::readScreen();
        // Without this check a row that drew no label at all would pass the two checks for dark
        // areas below.
        EXPECT_FALSE(shelltest::litBox(screen, {rowRect.x + 40, rowRect.y, 100, rowRect.h}).empty()) << "no label";
        EXPECT_TRUE(shelltest::litBox(screen, {c.freeFrom, rowRect.y, c.freeTo - c.freeFrom, rowRect.h}).empty())
            << "the label runs on";
        EXPECT_TRUE(shelltest::litBox(screen, {rowEnd, 0, 1280 - rowEnd, 720}).empty()) << "drawn off the row";
    }
    // The language table is global, so the planted text is taken out again before other tests read
    // this label.
    sLangStrs[0].strings.erase(kLongLabel);
}

// Lets a list of labels stand inside EXPECT_EQ: the macro would split a bare braced list at its
// commas, but the parentheses of a call protect them.
std::vector<int> tabOfLabels(std::initializer_list<int> labels)
{
    return std::vector<int>(labels);
}

TEST(SettingsPages, RowsInOrder)
{
    // Two rows depend on global state, which is fixed here: a single language leaves label 23 out
    // of page 40, and the home window being on puts label 199 into page 49.
    sLangStrs.resize(1);
    gEnableHomeWindow = 1;
    struct Page {
        int type;
        std::vector<int> labels;
    };
    const Page pages[] = {
        {36, tabOfLabels({26, 139, 145, 187, 193, 194, 192, 195})},
        {37, tabOfLabels({24, 25, 186, 205})},
        {39, tabOfLabels({22, 200, 202, 209})},
        {40, tabOfLabels({86, 118, 27, 171, 28, 210, 31, 152, 29, 30})},
        {49, tabOfLabels({198, 199, 203})},
        {50, tabOfLabels({1, 18, 140, 0, 196, 2, 118})},
        {51, tabOfLabels({211})},
        {17, tabOfLabels({59, 149, 60, 61, 169, 160, 62, 64, 66, 111})},
    };
    for (const Page &expected : pages) {
        SCOPED_TRACE(expected.type);
        std::unique_ptr<SettingMenu> page(buildSettingsPage(expected.type));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(labelsOf(*page), expected.labels);
        // The rows draw themselves and are no text list items: a caller
        // that reads a text list's items (the test hook's row dump, a
        // window following the list) gets none, whatever the row count.
        for (int row = -1; row <= page->getListNum(); ++row)
            EXPECT_EQ(page->getItemByIndex(row), nullptr) << "row " << row;
    }
    // A type without a settings page gives null, which a caller has to check for.
    EXPECT_EQ(buildSettingsPage(23), nullptr);
    EXPECT_EQ(buildSettingsPage(25), nullptr);
}

// With two languages page 40 grows from 10 rows to 11. The new row comes second, so every row
// after it moves down by one.
TEST(SettingsPages, TheLanguageRowNeedsASecondLanguage)
{
    sLangStrs.resize(2);
    sLangStrs[1].name = "fr.lang";
    std::unique_ptr<SettingMenu> page(buildSettingsPage(40));
    std::vector<int> labels = labelsOf(*page);
    ASSERT_EQ(labels.size(), 11u);
    EXPECT_EQ(labels[1], 23);
    sLangStrs.resize(1);
}

// recordOpen is a plain function with no object to store into, so it leaves what it was asked to
// open in these two variables.
int sOpenedType = -1;
int sOpenedTitle = -1;

class EmptyWindow : public InertWindow {
public:
    explicit EmptyWindow(const WindowRequest &request) : InertWindow(request.titleId, request.type) {}
};

OrvanisWindow *recordOpen(const WindowRequest &request)
{
    sOpenedType = request.type;
    sOpenedTitle = request.titleId;
    return new EmptyWindow(request);
}

TEST(SettingsPages, RowsOpenTheirPages)
{
    // The row numbers below count the language row: label 171 is row 4 of page 40 here, but row 3
    // when there is only one language.
    sLangStrs.resize(2);
    setSwap(0);
    clearWindowRegistry();
    registerGenericWindow(recordOpen);
    WindowStack stack;
    // Opened windows land on this local stack. The global pointer has to be cleared before the
    // test returns, or it would point to a stack that is gone.
    gWinList = &stack;
    struct Open {
        int pageType, row, type, title;
    };
    const Open opens[] = {{40, 1, 22, 23}, {40, 4, 42, 171}, {40, 6, 51, 210}, {40, 10, 17, 30}, {49, 2, 50, 203}};
    gEnableHomeWindow = 1;
    for (const Open &open : opens) {
        SCOPED_TRACE(open.row);
        std::unique_ptr<SettingMenu> page(buildSettingsPage(open.pageType));
        // Cleared before each key, so a row that opens nothing cannot pass on the values left by
        // the row before it.
        sOpenedType = sOpenedTitle = -1;
        page->mCurrPos = open.row;
        page->handleSettingCode(CODE_A);
        EXPECT_EQ(sOpenedType, open.type);
        EXPECT_EQ(sOpenedTitle, open.title);
        ASSERT_FALSE(stack.empty());
        EXPECT_EQ(stack.back()->mType, open.type);
    }
    freeWindows(stack);
    gWinList = nullptr;
    clearWindowRegistry();
    sLangStrs.resize(1);
}

// Row 0 switches gEnableHomeWindow, and label 199 is present only while it is on. The new rows are
// checked straight after the key, so handleSettingCode must have finished the rebuild by the time
// it returns.
TEST(SettingsPages, NavigationSwitchRebuildsTheHomepageRows)
{
    setSwap(0);
    gEnableHomeWindow = 1;
    std::unique_ptr<SettingMenu> page(buildSettingsPage(49));
    page->handleSettingCode(CODE_A);
    EXPECT_EQ(gEnableHomeWindow, 0);
    EXPECT_EQ(labelsOf(*page), tabOfLabels({198, 203}));
    EXPECT_EQ(page->mCurrPos, 0);
    page->handleSettingCode(CODE_RIGHT);
    EXPECT_EQ(gEnableHomeWindow, 1);
    EXPECT_EQ(labelsOf(*page), tabOfLabels({198, 199, 203}));
    page->placeVisibleRows();
    EXPECT_EQ(page->mPageEnd, 2);

    // From the last row the rows shrink under the cursor, which stays on a row.
    page->mCurrPos = 2;
    // The flag is changed behind the page's back, so the rebuild is requested and applied by hand.
    // The cursor on row 2 then has to drop to 1, the last of the two rows left.
    gEnableHomeWindow = 0;
    page->requestRebuild();
    page->applyPendingRebuild();
    EXPECT_EQ(page->getListNum(), 2);
    EXPECT_EQ(page->mCurrPos, 1);
    gEnableHomeWindow = 1;
}

// Returns null when the file is missing or does not parse. Otherwise the caller owns the tree and
// must release it with cJSON_Delete.
cJSON *settingsFile()
{
    if (!sandbox::fileExists(kSettingsFile))
        return nullptr;
    return cJSON_Parse(sandbox::readFile(kSettingsFile).c_str());
}

TEST(SettingsPages, ClosingSavesWhereThePageChangesSettings)
{
    sLangStrs.resize(1);
    struct Close {
        int type;
        bool saves;
    };
    const Close closes[] = {{36, true}, {37, true}, {39, true}, {40, true}, {49, true}, {50, true},
                            {51, false}, {17, false}};
    for (const Close &close : closes) {
        SCOPED_TRACE(close.type);
        sandbox::removeFile(kSettingsFile);
        // The save belongs to the deletion of the page. No key is sent, so the pages marked true
        // write the file even when nothing was changed.
        delete buildSettingsPage(close.type);
        EXPECT_EQ(sandbox::fileExists(kSettingsFile), close.saves);
    }
}

// Two pages are closed one after the other and write the same file, so the second save must still
// hold the first page's change. Brightness starts at 4 and two RIGHTs make it 6; row 5 of page 50
// turns the apps tab from 1 to 0.
TEST(SettingsPages, TheSavedFileHoldsWhatTheRowsChanged)
{
    setSwap(0);
    sandbox::removeFile(kSettingsFile);
    SetKeyShm(&gShmInfo, SLOT_BRIGHTNESS, 4);
    gEnableAppsTab = 1;
    {
        std::unique_ptr<SettingMenu> display(buildSettingsPage(36));
        display->handleSettingCode(CODE_RIGHT);
        display->handleSettingCode(CODE_RIGHT);
    }
    {
        std::unique_ptr<SettingMenu> tabs(buildSettingsPage(50));
        tabs->mCurrPos = 5;
        tabs->handleSettingCode(CODE_A);
    }
    cJSON *root = settingsFile();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(cJSON_GetObjectItem(root, "brightness")->valueint, 6);
    EXPECT_EQ(cJSON_GetObjectItem(root, "appstab")->valueint, 0);
    cJSON_Delete(root);
    gEnableAppsTab = 1;
}

TEST(SettingsPages, DeveloperPageSavesOnlyThroughTheSystemPage)
{
    setSwap(0);
    sLangStrs.resize(1);
    gEnableSSH = 0;
    sandbox::removeFile(kSettingsFile);
    // The system page is opened first and stays open while the developer page comes and goes.
    // Closing the developer page changes only gEnableSSH in memory.
    std::unique_ptr<SettingMenu> system(buildSettingsPage(40));
    {
        std::unique_ptr<SettingMenu> developer(buildSettingsPage(51));
        developer->handleSettingCode(CODE_A);
        EXPECT_EQ(gEnableSSH, 1);
    }
    EXPECT_FALSE(sandbox::fileExists(kSettingsFile));
    // Deleting the system page is what writes the file. The value it saves was changed after that
    // page had been built, so it must be read at closing time.
    system.reset();
    cJSON *root = settingsFile();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(cJSON_GetObjectItem(root, "enablessh")->valueint, 1);
    cJSON_Delete(root);
    gEnableSSH = 0;
}
} // namespace
