// The page drawing of text lists and icon grids, checked on the screen's
// pixels: row numbers, text placement and cuts, the search highlight,
// thumbnails and previews with their caches, the carousel and the large
// strip. Each test also leaves a screenshot under /tmp to look at.
#include "list_test_support.h"
#include "shell_test_env.h"

#include "deskui/shell/command_codes.h"
#include "deskui/shell/icon_menu.h"
#include "deskui/shell/image_loader.h"
#include "deskui/shell/ime_window.h"
#include "deskui/shell/list_pictures.h"
#include "deskui/shell/screen.h"
#include "deskui/shell/status_bar.h"
#include "deskui/shell/text.h"
#include "deskui/shell/theme.h"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <string>

namespace {

using listtest::RecordingAction;

// The screen is stored row by row, 1280 pixels wide. The mask drops the top byte, so comparisons
// ignore alpha. There is no range check: an x of 1280 would silently read the first pixel of the
// next row.
uint32_t pixelAt(const std::vector<uint32_t> &pixels, int x, int y)
{
    return pixels[static_cast<size_t>(y) * 1280 + x] & 0x00ffffff;
}

// Each channel may differ by the tolerance, inclusive, and the alpha of c is ignored. The wide
// default allows for blending and gradients; tests looking for flat text or picture colours pass
// less.
bool near(uint32_t pixel, SDL_Color c, int tolerance = 40)
{
    int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
    return abs(r - c.r) <= tolerance && abs(g - c.g) <= tolerance && abs(b - c.b) <= tolerance;
}

// The bounding box of pixels close to a colour.
shelltest::Box boxOf(const std::vector<uint32_t> &pixels, SDL_Color colour, const SDL_Rect &area)
{
    // The box starts inside out, with its minimum at the far edges and its maximum at -1, so the
    // first matching pixel sets all four sides. If none matches, x1 stays -1 and the empty box is
    // returned. The area must lie within the screen, since pixelAt() checks nothing.
    shelltest::Box box{area.x + area.w, area.y + area.h, -1, -1};
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x)
            if (near(pixelAt(pixels, x, y), colour, 12)) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
    return box.x1 < 0 ? shelltest::Box{} : box;
}

void writePicture(const std::string &path, int w, int h, SDL_Color colour)
{
    SDL_Surface *image = createArgbSurface(w, h);
    SDL_FillRect(image, nullptr, SDL_MapRGBA(image->format, colour.r, colour.g, colour.b, 255));
    // The empty file puts the path in place first; IMG_SavePNG then overwrites it, as it creates
    // no directories itself.
    shelltest::writeFile(path, "");
    IMG_SavePNG(image, path.c_str());
    SDL_FreeSurface(image);
}

// The skin and the confirm swap are shared by the whole process, so both are set before each test
// instead of relying on what an earlier one left.
class ListDrawing : public testing::Test {
protected:
    void SetUp() override
    {
        shelltest::loadBuiltInSkin();
        listtest::setConfirmSwap(0);
    }
};

TEST_F(ListDrawing, ATextListPage)
{
    TextMenu list("skin/list-item-1line-sort-bg-f.png", "skin/list-item-1line-sort-bg-n.png", 6, 8);
    const char *names[] = {"Aero Fighters", "Bomberman II", "Contra Force", "Double Dragon", "Excitebike",
                           "Final Fight", "Gradius", "Hudson Quest"};
    for (int i = 0; i < 8; ++i) {
        auto *item = new TextMenuItem(names[i], nullptr, nullptr, false);
        // Rows 1, 4 and 7 become favourites; the star is looked for in row 1, which is not
        // focused.
        item->mFavourite = i % 3 == 1;
        list.mItemList.push_back(item);
    }
    auto *withSub = static_cast<TextMenuItem *>(list.mItemList[3]);
    // The sub-label text alone would not show; the flag switches it on.
    withSub->mHasSubLabel = true;
    withSub->mSubLabel = "Arcade, 2 players";
    list.mCurrPos = 2;
    // The search text is lower case and the label reads "Contra Force", so the highlight must
    // ignore case. That row is also the focused one.
    list.mSearchStr = "co";

    shelltest::clearScreen();
    draw_back("Games", 23, "", "", "");
    list.draw();
    shelltest::saveScreen("/tmp/text-list.png");
    std::vector<uint32_t> pixels = shelltest::readScreen();

    // Six rows with five gaps of 8 share 580 pixels: (580 - 40) / 6 = 90.
    ASSERT_EQ(list.mItemHeight, 90);
    // Rows begin at y 80 and repeat every 90 + 8 = 98 pixels, so row 2 starts at 276.
    const int cursorTop = 80 + 98 * 2;
    // The focused row's accent rim, which ordinary rows lack.
    EXPECT_TRUE(near(pixelAt(pixels, 600, cursorTop + 4), SDL_Color{54, 255, 160, 255}, 60));
    EXPECT_FALSE(near(pixelAt(pixels, 600, 80 + 4), SDL_Color{54, 255, 160, 255}, 60));
    // "Co" of "Contra Force" in the highlight colour, after the row number.
    shelltest::Box match = boxOf(pixels, gHighlightColor, SDL_Rect{95, cursorTop + 10, 600, 70});
    ASSERT_FALSE(match.empty());
    // The text starts at 95. A match that begins before 105 and ends before 160 is wide enough for
    // two letters but not for the whole label, so only the matched part is coloured.
    EXPECT_LT(match.x0, 105);
    EXPECT_LT(match.x1, 160);
    // The star of a favourite sits at the right end of its row.
    shelltest::Box star = boxOf(pixels, SDL_Color{255, 206, 84, 255}, SDL_Rect{700, 80 + 98, 180, 90});
    ASSERT_FALSE(star.empty());
    // The box holds the last lit pixel, not the one after it, hence the extra 1: 848 - 20 - 1 =
    // 827.
    EXPECT_NEAR(star.x1, 848 - 20 - 1, 6) << "the row background's width less 20";
}

TEST_F(ListDrawing, RowNumbersStopAt9999)
{
    // Without backgrounds the rows differ only in their text, which lets whole pixel rows be
    // compared.
    TextMenu list(nullptr, nullptr, 6, 0);
    list.mShowListNum = false;
    listtest::fillRows(list, 10010);
    // Draws the page with the given row under the cursor and returns the 96 pixel lines of that
    // row. The page is reset first so that each call places it afresh, and the top is worked out
    // after draw(), because drawing moves mPageStart.
    auto numberBox = [&](int row) {
        list.mCurrPos = row;
        list.mPageStart = list.mPageEnd = 0;
        shelltest::clearScreen();
        list.draw();
        int top = 80 + 96 * (row - list.mPageStart);
        std::vector<uint32_t> pixels = shelltest::readScreen();
        return std::vector<uint32_t>(pixels.begin() + top * 1280, pixels.begin() + (top + 96) * 1280);
    };
    // Only the number column differs between rows; compare it alone.
    auto numbers = [](std::vector<uint32_t> rows) {
        // Labels such as "Row 9998" and "Row 10005" differ as well, so everything from x 90 on is
        // blanked.
        for (size_t i = 0; i < rows.size(); ++i)
            if (i % 1280 >= 90)
                rows[i] = 0;
        return rows;
    };
    // Numbers count from 1, so index 9998 shows 9999, and index 10005 must look the same instead
    // of showing 10006.
    EXPECT_EQ(numbers(numberBox(9998)), numbers(numberBox(10005)));
    // Index 9997 shows 9998 and must differ. Without this check the test would also pass if no
    // numbers were drawn at all.
    EXPECT_NE(numbers(numberBox(9997)), numbers(numberBox(9998)));
}

TEST_F(ListDrawing, TextPlacementAndCuts)
{
    TextMenu list(nullptr, nullptr, 6, 0);
    list.mShowListNum = false;
    // The icon is given although row numbers are on, to show that it is ignored in the first
    // drawing and used in the second.
    list.mItemList.push_back(new TextMenuItem("Short", icon_game, nullptr, false));
    list.mItemList.push_back(new TextMenuItem(std::string(200, 'W').c_str(), nullptr, nullptr, false));

    shelltest::clearScreen();
    list.draw();
    std::vector<uint32_t> pixels = shelltest::readScreen();
    // With row numbers the label icon is left out and the text starts at 95.
    shelltest::Box label = shelltest::litBox(pixels, SDL_Rect{90, 80, 400, 96});
    ASSERT_FALSE(label.empty());
    EXPECT_GE(label.x0, 95);
    EXPECT_LE(label.x0, 100);
    // The long label is cut to the text box (95 + 1280 - 120) and ends in dots.
    shelltest::Box cut = shelltest::litBox(pixels, SDL_Rect{90, 176, 1190, 96});
    // The text box is 1280 - 120 = 1160 wide, so nothing may reach 95 + 1160 = 1255. The lower
    // limit of 995 in the next check catches a label that is cut far too early.
    EXPECT_LT(cut.x1, 95 + 1160);
    EXPECT_GT(cut.x1, 95 + 900);

    // The same rows are drawn again without numbers, which moves the start of the row from 95 to
    // 30 and makes room for the icon.
    list.mShowRowNumber = false;
    shelltest::clearScreen();
    list.draw();
    pixels = shelltest::readScreen();
    shelltest::Box withIcon = shelltest::litBox(pixels, SDL_Rect{0, 80, 400, 96});
    EXPECT_GE(withIcon.x0, 30);
    EXPECT_LE(withIcon.x0, 40) << "the label icon comes first";
}

TEST_F(ListDrawing, SearchMatchInTheAlternativeName)
{
    TextMenu list(nullptr, nullptr, 6, 0);
    list.mShowRowNumber = false;
    list.mShowListNum = false;
    auto *item = new TextMenuItem("Hero", nullptr, nullptr, false);
    // The search text occurs only in these two fields and not in the label "Hero", so the row has
    // to show the other name in brackets to explain why it matched.
    item->mFileName = "Zelda";
    item->mOriginalPinyin = "Zelda";
    list.mItemList.push_back(item);
    list.mSearchStr = "zel";
    shelltest::clearScreen();
    list.draw();
    std::vector<uint32_t> pixels = shelltest::readScreen();
    // DrawString returns the width of the text, here the part in front of the match. The pixels
    // were read before this call, so the measurement cannot affect them.
    const int heroWidth = DrawString(gListFontTxt, SDL_Rect{0, 0, 0, 0}, "Hero(", gListColorTxt, 0, false, true);
    shelltest::Box match = boxOf(pixels, gHighlightColor, SDL_Rect{0, 80, 1280, 96});
    ASSERT_FALSE(match.empty()) << "the bracketed name shows highlighted";
    // The highlight must begin after "Hero(", which itself starts at 30; two pixels are allowed
    // for glyph edges.
    EXPECT_GE(match.x0, 30 + heroWidth - 2);
    shelltest::Box all = shelltest::litBox(pixels, SDL_Rect{0, 80, 1280, 96});
    EXPECT_GT(all.x1, match.x1) << "the closing bracket follows";

    // This text occurs in neither name, so the row falls back to the plain label, which ends
    // before the place where the bracket would.
    list.mSearchStr = "qq";
    shelltest::clearScreen();
    list.draw();
    pixels = shelltest::readScreen();
    EXPECT_TRUE(boxOf(pixels, gHighlightColor, SDL_Rect{0, 80, 1280, 96}).empty());
    EXPECT_LT(shelltest::litBox(pixels, SDL_Rect{0, 80, 1280, 96}).x1, 30 + heroWidth) << "no brackets without a match";
}

TEST_F(ListDrawing, PreviewPicturesFitTheirBox)
{
    // The box is 390 by 570 at (873, 85), and pictures keep their proportions and are centred in
    // it. 780x1140 is halved and fills it. 1000x500 becomes 390x195, and 85 + (570 - 195) / 2
    // gives y 272. 200x570 already fits in height, and 873 + (390 - 200) / 2 gives x 968.
    struct Case {
        int w, h;
        SDL_Rect shown;
    } table[] = {
        {780, 1140, {873, 85, 390, 570}},
        {1000, 500, {873, 272, 390, 195}},
        {200, 570, {968, 85, 200, 570}},
    };
    int n = 0;
    for (const Case &c : table) {
        std::string path = "/tmp/previews/p" + std::to_string(n++) + ".png";
        writePicture(path, c.w, c.h, SDL_Color{255, 0, 0, 255});
        TextMenu list(nullptr, nullptr, 6, 0);
        list.mShowPreview = true;
        list.mShowListNum = false;
        list.mItemList.push_back(new TextMenuItem("Game", nullptr, new RecordingAction(0, 0, path), true));
        shelltest::clearScreen();
        list.draw();
        shelltest::Box red = boxOf(shelltest::readScreen(), SDL_Color{255, 0, 0, 255}, SDL_Rect{860, 80, 420, 580});
        EXPECT_EQ(red.x0, c.shown.x) << c.w << "x" << c.h;
        EXPECT_EQ(red.y0, c.shown.y) << c.w << "x" << c.h;
        // Both ends of the box are lit pixels, so the width is the difference plus 1.
        EXPECT_EQ(red.x1 - red.x0 + 1, c.shown.w) << c.w << "x" << c.h;
        EXPECT_EQ(red.y1 - red.y0 + 1, c.shown.h) << c.w << "x" << c.h;
    }
    // A picture that is not there shows the frame alone, and is not looked
    // for again on the next frames.
    TextMenu list(nullptr, nullptr, 6, 0);
    list.mShowPreview = true;
    list.mItemList.push_back(
        new TextMenuItem("Game", nullptr, new RecordingAction(0, 0, "/tmp/previews/none.png"), true));
    shelltest::clearScreen();
    list.draw();
    EXPECT_FALSE(shelltest::litBox(shelltest::readScreen(), SDL_Rect{868, 80, 400, 580}).empty());
    // The failed load is remembered outside the list's own cache, which stays without an entry for
    // the path.
    EXPECT_TRUE(isKnownMissingImage("", "/tmp/previews/none.png"));
    EXPECT_EQ(list.mPreviewCache.get("/tmp/previews/none.png"), nullptr);

    // Sizes of zero or less must neither divide by zero nor give a negative width. The starting
    // value of -1 shows that the function really writes its result.
    int w = -1, h = -1;
    fitPreviewBox(0, 0, &w, &h);
    EXPECT_EQ(w, 0);
    fitPreviewBox(-5, 10, &w, &h);
    EXPECT_GE(w, 0);
}

TEST_F(ListDrawing, ThumbnailsAndPreviewsStayWithinTheirCaches)
{
    TextMenu list(nullptr, nullptr, 6, 0);
    list.mShowPreview = true;
    list.mShowRowThumbs = true;
    list.mShowRowNumber = false;
    // The heights run from 570 to 609, so nearly all the pictures need scaling. The red value goes
    // up to 39 * 6 = 234 and stays within a byte.
    for (int i = 0; i < 40; ++i) {
        std::string path = "/tmp/previews/many" + std::to_string(i) + ".png";
        writePicture(path, 390, 570 + i, SDL_Color{static_cast<Uint8>(i * 6), 80, 200, 255});
        list.mItemList.push_back(new TextMenuItem(("Game " + std::to_string(i)).c_str(), nullptr,
                                                  new RecordingAction(0, 0, path), true));
    }
    // Row 40 has no action and so no picture path, which makes its thumbnail fall back to the
    // default icon.
    list.mItemList.push_back(new TextMenuItem("No picture", nullptr, nullptr, false));
    // Moving the cursor over every row makes each picture the preview once, in order, so the
    // oldest and the latest entries are known afterwards.
    for (int i = 0; i < 41; ++i) {
        list.mCurrPos = i;
        list.draw();
    }
    shelltest::saveScreen("/tmp/text-list-thumbs.png");
    EXPECT_NE(list.mThumbCache.get("skin/ic-game-530.png"), nullptr) << "the row without picture";
    // Previews are large; the list keeps only a window of the latest.
    EXPECT_LE(list.mPreviewCache.size(), 26);
    EXPECT_NE(list.mPreviewCache.get("/tmp/previews/many39.png"), nullptr);
    EXPECT_EQ(list.mPreviewCache.get("/tmp/previews/many0.png"), nullptr);
}

TEST_F(ListDrawing, EmptyListsSayNone)
{
    TextMenu list(nullptr, nullptr, 6, 0);
    list.mEmptyTextInList = true;
    // The narrow area shows that the text is placed inside the list's own rectangle and not across
    // the screen.
    list.mListRect = {0, 80, 400, 200};
    shelltest::clearScreen();
    list.draw();
    shelltest::Box text = shelltest::litBox(shelltest::readScreen());
    ASSERT_FALSE(text.empty());
    EXPECT_LT(text.x1, 400);
    EXPECT_EQ(list.mCurrPos, 0);
    IconMenu grid(2, 4);
    shelltest::clearScreen();
    grid.draw();
    text = shelltest::litBox(shelltest::readScreen());
    // The empty grid has no rectangle set here, so its text is centred on the full width, 1280 / 2
    // = 640.
    EXPECT_NEAR((text.x0 + text.x1) / 2, 640, 3);
}

// Builds a cell whose two pictures differ only in their ending, -f for the focused state and -n
// for the normal one; "games" gives skin/nav-icon-games-f.png and skin/nav-icon-games-n.png.
IconMenuItem *navCell(const char *title, const char *icon)
{
    std::string focus = std::string("skin/nav-icon-") + icon + "-f.png";
    std::string normal = std::string("skin/nav-icon-") + icon + "-n.png";
    return new IconMenuItem(title, nullptr, focus.c_str(), normal.c_str(), nullptr, main_nav_bg2, main_nav_nbg2,
                            main_nav_nbg2, 12, nullptr, false, "", "", "");
}

// Matches the callback type of a sub-label; the argument is ignored, so each cell shows the same
// text.
std::string gamesCount(void *)
{
    return "12 Games";
}

TEST_F(ListDrawing, AnIconGridPage)
{
    IconMenu grid(2, 4);
    grid.mGridLeft = 20;
    grid.mGridTop = 90;
    grid.mCellW = 295;
    grid.mCellH = 270;
    grid.mIconTop = 20;
    grid.mIconMaxW = grid.mIconMaxH = 150;
    grid.mCoverAlways = false;
    const char *icons[] = {"games", "favorites", "recent", "app", "netplay", "settings", "best", "ports"};
    // Eleven cells are more than the eight of a 2 by 4 page. There are only eight icon names, so
    // the modulo starts them again: cell 8 uses "games".
    for (int i = 0; i < 11; ++i) {
        IconMenuItem *item = navCell(("System " + std::to_string(i + 1)).c_str(), icons[i % 8]);
        item->mSubLabelFn = gamesCount;
        grid.insertItem(item);
    }
    shelltest::clearScreen();
    draw_back("Games", 5, "", "", "");
    grid.draw();
    // The cursor moves from cell 0 to cell 1 between two drawings, so the checks below also prove
    // that the accent follows it and leaves the first cell.
    grid.handleGridCode(CODE_RIGHT);
    shelltest::clearScreen();
    draw_back("Games", 5, "", "", "");
    grid.draw();
    shelltest::saveScreen("/tmp/icon-grid.png");
    std::vector<uint32_t> pixels = shelltest::readScreen();
    // The second cell has the accent background; the first a dark one.
    EXPECT_TRUE(near(pixelAt(pixels, 20 + 315 + 20, 90 + 135), SDL_Color{54, 230, 190, 255}, 70));
    EXPECT_FALSE(near(pixelAt(pixels, 20 + 20, 90 + 135), SDL_Color{54, 230, 190, 255}, 70));
}

TEST_F(ListDrawing, CarouselGeometry)
{
    // The same strip has two layouts: with focus the cursor cell grows to 500 pixels, without it
    // the cells are 400 wide and 450 apart.
    for (bool focused : {true, false}) {
        IconMenu strip(1, 3);
        for (int i = 0; i < 5; ++i)
            strip.insertItem(navCell(("Tab " + std::to_string(i)).c_str(), "games"));
        strip.mFocused = focused;
        shelltest::clearScreen();
        strip.draw();
        if (focused)
            shelltest::saveScreen("/tmp/carousel.png");
        std::vector<uint32_t> pixels = shelltest::readScreen();
        ASSERT_EQ(strip.mCurrPos, 0);
        if (focused) {
            // The area ends at x 548, before the next cell begins, so the box measures the cursor
            // cell alone: 25 to 524 is 500 pixels.
            shelltest::Box cursor = shelltest::litBox(pixels, SDL_Rect{0, 100, 549, 520});
            EXPECT_NEAR(cursor.x0, 25, 2);
            EXPECT_NEAR(cursor.x1, 524, 2);
            EXPECT_NEAR(cursor.y0, 110, 2);
            EXPECT_TRUE(shelltest::litBox(pixels, SDL_Rect{527, 100, 46, 500}).empty()) << "50 pixels between";
        } else {
            for (int x : {10, 460, 910}) {
                // The search area reaches 5 pixels past the cell on both sides, which would reveal
                // a cell that is too wide. For x 910 it is shortened to 375 so that it ends at the
                // screen edge.
                shelltest::Box cell = shelltest::litBox(pixels, SDL_Rect{x - 5, 100, std::min(410, 1280 - x + 5), 465});
                EXPECT_NEAR(cell.x0, x, 2);
                // The third cell would end at 910 + 399 = 1309, beyond the screen, so its right
                // edge cannot be measured.
                if (x + 399 < 1280) {
                    EXPECT_NEAR(cell.x1, x + 399, 2);
                }
                EXPECT_NEAR(cell.y0, 160, 2);
                EXPECT_NEAR(cell.y1, 559, 2);
            }
        }
    }
}

TEST_F(ListDrawing, LargeStripShiftsTheCellsAfterTheCursor)
{
    IconMenu strip(1, 5);
    for (int i = 0; i < 6; ++i) {
        auto *item = new IconMenuItem(("Shelf " + std::to_string(i)).c_str(), gamesCount, "skin/nav-icon-games-f.png",
                                      "skin/nav-icon-games-n.png", nullptr, main_nav_bg, main_nav_nbg, main_nav_nbgl,
                                      12, nullptr, false, "", "", "");
        strip.insertItem(item);
    }
    // The coordinates below hold only with the cursor in this slot.
    ASSERT_EQ(strip.mStripSlot, 1);
    shelltest::clearScreen();
    draw_back(nullptr, 0, "", "", "");
    strip.draw();
    shelltest::saveScreen("/tmp/large-strip.png");
    // The strip is drawn a second time without the page background, because litBox would otherwise
    // find the background's pixels too.
    shelltest::clearScreen();
    strip.draw();
    std::vector<uint32_t> pixels = shelltest::readScreen();
    // The offset is -65 with the cursor in slot 1: cells at -65, 205 (cursor),
    // then 475 + 70 = 545 and 815 + 70 = 885.
    shelltest::Box cursorBg = shelltest::litBox(pixels, SDL_Rect{206, 230, 20, 440});
    EXPECT_NEAR(cursorBg.y0, 240, 2);
    // The band from 530 to 559 straddles the expected edge at 545. Without the shift of 70 the
    // cell would start at 475 and fill the band from its beginning.
    shelltest::Box after = shelltest::litBox(pixels, SDL_Rect{530, 270, 30, 40});
    EXPECT_NEAR(after.x0, 545, 2);
    EXPECT_NE(strip.mIconCache.size(), 0) << "pictures are scaled once and kept";
    const int cached = strip.mIconCache.size();
    strip.draw();
    // Drawing again with the same cursor must find each scaled picture in the cache and add none.
    EXPECT_EQ(strip.mIconCache.size(), cached);
}

TEST_F(ListDrawing, TheKeyboardWindow)
{
    ImeWindow window(111, nullptr, 113, -1, "");
    // Typing goes through the focus: focusKeyCode() moves it to the key and reports whether the
    // key exists, and handleSelection() then enters the focused key. The check keeps a missing key
    // from entering the previous one again.
    for (int code : {26, 27, 28})
        if (window.mWidget->focusKeyCode(code))
            window.mWidget->handleSelection();
    // This key is only focused and not entered, so it shows the accent without adding to the text.
    window.mWidget->focusKeyCode(20);
    shelltest::clearScreen();
    window.draw();
    shelltest::saveScreen("/tmp/keyboard.png");
    std::vector<uint32_t> pixels = shelltest::readScreen();
    // The focused key "t" (column 4, row 1) has the accent background.
    const SDL_Rect &t = window.mWidget->focusedKey().mKeyRect;
    // The sample lies 8 pixels from the left edge of the key, beside the letter, which would
    // otherwise hide the background.
    EXPECT_TRUE(near(pixelAt(pixels, t.x + 8, t.y + t.h / 2), SDL_Color{54, 230, 190, 255}, 70));
    EXPECT_FALSE(shelltest::litBox(pixels, SDL_Rect{62, 120, 200, 64}).empty()) << "the typed text";
}

} // namespace
