// Text drawing: placement by alignment, the shadow copy, the rendered-text
// cache, the truncation measure, line splitting, colours and font choice.
#include "shell_test_env.h"

#include "common/localized_json.h"
#include "deskui/shell/lru_cache.h"
#include "deskui/shell/screen.h"
#include "deskui/shell/text.h"
#include "deskui/shell/theme.h"

#include <gtest/gtest.h>

namespace {

const SDL_Color kWhite = {255, 255, 255, 255};

class Text : public testing::Test {
protected:
    void SetUp() override
    {
        shelltest::loadBuiltInSkin();
        ASSERT_NE(gListFontTxt, nullptr);
    }

    // Where the text's lit pixels land for an alignment, and its surface size.
    shelltest::Box drawn(const SDL_Rect &rect, const char *text, int align, bool shadow = false)
    {
        shelltest::clearScreen();
        DrawString(gListFontTxt, rect, text, kWhite, align, shadow, false);
        return shelltest::litBox(shelltest::readScreen());
    }
};

TEST_F(Text, AlignmentPlacesTheRenderedText)
{
    const char *text = "Hop";
    OrvaniSurface *surface = getCachedSurface(gListFontTxt, text, kWhite, false);
    ASSERT_NE(surface, nullptr);
    const int w = surface->getWidth(), h = surface->getHeight();
    const SDL_Rect rect = {100, 200, 400, 120};
    shelltest::Box origin = drawn(rect, text, 0);
    ASSERT_FALSE(origin.empty());
    const struct {
        int align, dx, dy;
    } table[] = {
        {1, (400 - w) / 2, (120 - h) / 2}, {2, 400 - w, 0},         {3, 0, (120 - h) / 2},
        {4, 400 - w, (120 - h) / 2},       {7, 400 - w, 0}, // unknown: right and top
    };
    for (const auto &row : table) {
        shelltest::Box box = drawn(rect, text, row.align);
        EXPECT_EQ(box.x0 - origin.x0, row.dx) << "align " << row.align;
        EXPECT_EQ(box.y0 - origin.y0, row.dy) << "align " << row.align;
    }
}

TEST_F(Text, TextIsNeverClippedToItsRect)
{
    const SDL_Rect tiny = {600, 300, 4, 4};
    shelltest::Box box = drawn(tiny, "Wide label", 0);
    EXPECT_GT(box.x1 - box.x0, 100);
}

// The clipped form places a text that fits as DrawString does, and a text
// wider than its box from the box's left edge, cut at its right edge,
// whatever the alignment.
TEST_F(Text, ClippedTextStaysInsideItsBox)
{
    const SDL_Rect box = {300, 200, 240, 120};
    for (int align : {ALIGN_LEFT_TOP, ALIGN_CENTER, ALIGN_RIGHT_TOP, ALIGN_LEFT_MIDDLE, ALIGN_RIGHT_MIDDLE}) {
        SCOPED_TRACE(align);
        shelltest::Box plain = drawn(box, "Hop", align);
        shelltest::clearScreen();
        EXPECT_EQ(DrawStringClipped(gListFontTxt, box, "Hop", kWhite, align),
                  DrawString(gListFontTxt, box, "Hop", kWhite, false, true));
        shelltest::Box fits = shelltest::litBox(shelltest::readScreen());
        EXPECT_EQ(fits.x0, plain.x0);
        EXPECT_EQ(fits.y0, plain.y0);
        EXPECT_EQ(fits.x1, plain.x1);

        const std::string wide(60, 'W');
        shelltest::Box unclipped = drawn(box, wide.c_str(), ALIGN_LEFT_TOP);
        shelltest::clearScreen();
        EXPECT_EQ(DrawStringClipped(gListFontTxt, box, wide.c_str(), kWhite, align), box.w);
        shelltest::Box cut = shelltest::litBox(shelltest::readScreen());
        ASSERT_FALSE(cut.empty());
        EXPECT_GE(cut.x0, box.x);
        EXPECT_EQ(cut.x0, unclipped.x0) << "starts at the box's left edge";
        EXPECT_LT(cut.x1, box.x + box.w);
        EXPECT_GE(cut.x1, box.x + box.w - 40) << "fills the box";
        EXPECT_GE(cut.y0, box.y);
        EXPECT_LT(cut.y1, box.y + box.h);
    }
    shelltest::clearScreen();
    EXPECT_EQ(DrawStringClipped(gListFontTxt, {300, 200, 0, 120}, "Hop", kWhite, ALIGN_LEFT_TOP), 0);
    EXPECT_TRUE(shelltest::litBox(shelltest::readScreen()).empty());
}

TEST_F(Text, ShadowAndMeasureOnly)
{
    const SDL_Rect rect = {100, 100, 600, 100};
    shelltest::Box plain = drawn(rect, "Shade", 0);
    shelltest::Box shadowed = drawn(rect, "Shade", 0, true);
    EXPECT_EQ(shadowed.x1 - plain.x1, 1);
    EXPECT_EQ(shadowed.y1 - plain.y1, 2);

    shelltest::clearScreen();
    int width = DrawString(gListFontTxt, rect, "Shade", kWhite, 0, false, true);
    EXPECT_EQ(width, getCachedSurface(gListFontTxt, "Shade", kWhite, false)->getWidth());
    EXPECT_TRUE(shelltest::litBox(shelltest::readScreen()).empty());
    // A requested shadow is still drawn when only measuring.
    DrawString(gListFontTxt, rect, "Shade", kWhite, 0, true, true);
    EXPECT_FALSE(shelltest::litBox(shelltest::readScreen()).empty());
}

TEST_F(Text, NullFontsAndEmptyTextsDrawNothing)
{
    shelltest::clearScreen();
    EXPECT_EQ(DrawString(nullptr, {0, 0, 100, 100}, "x", kWhite, 0, false, false), 0);
    EXPECT_EQ(DrawString(gListFontTxt, {0, 0, 100, 100}, "", kWhite, 0, false, false), 0);
    EXPECT_EQ(getCachedSurface(nullptr, "x", kWhite, false), nullptr);
    EXPECT_TRUE(shelltest::litBox(shelltest::readScreen()).empty());
}

TEST_F(Text, RenderedTextIsCachedByTextFontAndColour)
{
    gTextSurfaceCache.clear();
    OrvaniSurface *first = getCachedSurface(gListFontTxt, "cached", kWhite, false);
    EXPECT_EQ(getCachedSurface(gListFontTxt, "cached", kWhite, false), first);
    EXPECT_EQ(gTextSurfaceCache.size(), 1);
    getCachedSurface(gListFontTxt, "cached", SDL_Color{255, 0, 0, 255}, false);
    getCachedSurface(gNavFont, "cached", kWhite, false);
    getCachedSurface(gListFontTxt, "cached", kWhite, true);
    EXPECT_EQ(gTextSurfaceCache.size(), 4);
}

TEST_F(Text, ReopeningTheFontsEmptiesTheTextCache)
{
    getCachedSurface(gListFontTxt, "before", kWhite, false);
    ASSERT_GT(gTextSurfaceCache.size(), 0);
    change_lang_font(gDefaultTheme);
    EXPECT_EQ(gTextSurfaceCache.size(), 0);
    EXPECT_NE(gListFontTxt, nullptr);
}

TEST_F(Text, TruncationMeasure)
{
    // CJK glyphs carry no ASCII allowance, so the budget arithmetic is exact.
    std::string themeDir = "../res/", fontName = "full.ttf";
    TTF_Font *cjk = open_font(themeDir, fontName, "full.ttf", 36);
    ASSERT_NE(cjk, nullptr);
    int advance = 0;
    ASSERT_EQ(TTF_GlyphMetrics32(cjk, 0x4e2d, nullptr, nullptr, nullptr, nullptr, &advance), 0);
    auto widthForBudget = [](int budget) { return budget * 10 / 9 + 20 + 1; };
    const std::string three = "\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad"; // three of U+4E2D
    // A budget of 1.8 glyphs: the second glyph crosses it and one follows.
    EXPECT_EQ(getTruncateLen(cjk, three.c_str(), widthForBudget(advance * 18 / 10)), 2);
    // Room for all three: nothing to cut.
    EXPECT_EQ(getTruncateLen(cjk, three.c_str(), widthForBudget(advance * 4)), 0);
    // The last glyph reaching the budget leaves nothing after it: no cut.
    EXPECT_EQ(getTruncateLen(cjk, three.c_str(), widthForBudget(advance * 25 / 10)), 0);
    // A width of 20 or less is no budget at all: drawn whole.
    EXPECT_EQ(getTruncateLen(cjk, three.c_str(), 20), 0);
    EXPECT_EQ(getTruncateLen(cjk, three.c_str(), -5), 0);
    TTF_CloseFont(cjk);

    // ASCII letters count 1.7 pixels wider than their advance.
    int a = 0;
    TTF_GlyphMetrics32(gListFontTxt, 'm', nullptr, nullptr, nullptr, nullptr, &a);
    const int budget = 3 * a + 4; // three advances fit, three advances + 5.1 do not
    EXPECT_EQ(getTruncateLen(gListFontTxt, "mmmmm", budget * 10 / 9 + 21), 3);
}

TEST_F(Text, LinesSkipEmptyOnesAndKeepAPitch)
{
    shelltest::clearScreen();
    SDL_Rect rect = {0, 100, 1280, 300};
    SDL_Color white = kWhite;
    DrawStringLines(gListFontTxt, rect, "First\n\nSecond", white, 1);
    std::vector<uint32_t> pixels = shelltest::readScreen();
    // Two lines share 300 pixels: one in each half, none in a third slot.
    EXPECT_FALSE(shelltest::litBox(pixels, {0, 100, 1280, 150}).empty());
    EXPECT_FALSE(shelltest::litBox(pixels, {0, 250, 1280, 150}).empty());

    shelltest::clearScreen();
    SDL_Rect low = {0, 100, 1280, 10};
    DrawStringLines(gListFontTxt, low, "One\nTwo", white, 0);
    // A rect too low for its lines: the pitch is the font height + 5.
    shelltest::Box second = shelltest::litBox(shelltest::readScreen(), {0, 100 + TTF_FontHeight(gListFontTxt) + 5,
                                                                        1280, 100});
    EXPECT_FALSE(second.empty());
}

TEST_F(Text, HighlightedMiddleIsRed)
{
    shelltest::clearScreen();
    int total = draw_string2(gListFontTxt, {0, 0, 1280, 200}, "Press A when pass", kWhite, 6, 1);
    std::vector<uint32_t> pixels = shelltest::readScreen();
    int red = 0, white = 0;
    for (uint32_t p : pixels) {
        int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        if (r > 200 && g < 60 && b < 60)
            ++red;
        else if (r > 200 && g > 200 && b > 200)
            ++white;
    }
    EXPECT_GT(red, 20);
    EXPECT_GT(white, red);
    EXPECT_GT(total, 0);
    // Out-of-range parts: the whole text in its colour.
    shelltest::clearScreen();
    draw_string2(gListFontTxt, {0, 0, 1280, 200}, "abc", kWhite, 5, 1);
    EXPECT_FALSE(shelltest::litBox(shelltest::readScreen()).empty());
}

// Chinese uses regular.ttf too, and every other language full.ttf.
TEST_F(Text, TheBuiltInFontsCoverWhatTheirLanguagesNeed)
{
    std::string themeDir = "../res/";
    const struct {
        const char *file;
        std::vector<uint32_t> codePoints;
    } table[] = {
        {"regular.ttf", {'A', 0xe9, 0x9b42, 0x6597, 0x7f57}},         // A, e acute, Chinese
        {"full.ttf", {'A', 0x9b42, 0x3042, 0x30ab, 0xd55c, 0xae00}}, // Chinese, kana, hangul
    };
    for (const auto &row : table) {
        std::string name = row.file;
        TTF_Font *font = open_font(themeDir, name, row.file, 24);
        ASSERT_NE(font, nullptr) << row.file;
        for (uint32_t codePoint : row.codePoints)
            EXPECT_TRUE(TTF_GlyphIsProvided32(font, codePoint)) << row.file << " U+" << std::hex << codePoint;
        TTF_CloseFont(font);
    }
}

TEST(FontColor, OnlyHashAndEightHexDigits)
{
    const struct {
        const char *text;
        bool ok;
        SDL_Color color;
    } table[] = {
        {"#80FF0000", true, {255, 0, 0, 128}},
        {"#FFFF0000", true, {255, 0, 0, 255}},
        {"#00a0b0c0", true, {0xa0, 0xb0, 0xc0, 0}},
        {"#FF0000", false, {}},
        {"FFFF000000", false, {}},
        {"red", false, {}},
        {"#GGFF0000", false, {}},
    };
    for (const auto &row : table) {
        SDL_Color color = {1, 2, 3, 4};
        EXPECT_EQ(parseFontColor(row.text, color), row.ok) << row.text;
        SDL_Color expected = row.ok ? row.color : SDL_Color{1, 2, 3, 4};
        EXPECT_EQ(color.r, expected.r) << row.text;
        EXPECT_EQ(color.g, expected.g) << row.text;
        EXPECT_EQ(color.b, expected.b) << row.text;
        EXPECT_EQ(color.a, expected.a) << row.text;
    }
}

TEST(LanguageFont, RegularForLatinLanguagesAndChineseFullOtherwise)
{
    const struct {
        const char *language;
        const char *font;
    } table[] = {{"en.lang", "regular.ttf"}, {"ch.lang", "regular.ttf"}, {"DE.LANG", "regular.ttf"},
                 {"jp.lang", "full.ttf"},    {"ko.lang", "full.ttf"},    {"ru.lang", "full.ttf"}};
    for (const auto &row : table) {
        setSystemLanguage(row.language);
        init_lang_font();
        EXPECT_EQ(s_regular_font, row.font) << row.language;
    }
    setSystemLanguage("en.lang");
    init_lang_font();
}

} // namespace
