// Theme discovery and records, the theme image lookup with its fallback to
// the built-in resources, and the choice of the theme at start.
#include "shell_test_env.h"

#include "common/localized_json.h"
#include "deskui/shell/text.h"
#include "deskui/shell/theme.h"

#include "deskui/shell/screen.h"

#include <SDL2/SDL_image.h>
#include <cjson/cJSON.h>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace {

ThemeItem themeFrom(const char *json)
{
    std::vector<ThemeItem> list;
    cJSON *config = cJSON_Parse(json);
    EXPECT_NE(config, nullptr) << json;
    handleThemeItemList(&list, "/mnt/SDCARD/Themes", "Night", config);
    cJSON_Delete(config);
    return list.empty() ? ThemeItem{} : list[0];
}

class Themes : public testing::Test {
protected:
    void SetUp() override
    {
        shelltest::loadBuiltInSkin();
        shelltest::removeTree("/mnt/SDCARD/Themes");
        shelltest::removeTree("/mnt/UDISK/Themes");
    }
    void TearDown() override
    {
        free(gThemePath);
        gThemePath = strdup("../res/");
    }
};

TEST_F(Themes, ARecordTakesOnlyWellFormedMembers)
{
    ThemeItem theme = themeFrom(R"({"name": "Night", "preview": "skin/preview.png", "font": "night.ttf",
        "fontsize": {"content_font1": "40", "nav_font1": 28, "stat_font1": 0, "popup_font1": -3},
        "fontcolor": {"nav_color1": "#FFFF0000", "nav_color2": "red", "content_color1": 5}})");
    EXPECT_EQ(theme.name, "Night");
    EXPECT_EQ(theme.path, "/mnt/SDCARD/Themes/Night/");
    EXPECT_EQ(theme.preview, "skin/preview.png");
    EXPECT_EQ(theme.font, "night.ttf");
    EXPECT_EQ(theme.fontSizes[2], 36); // a string is no size
    EXPECT_EQ(theme.fontSizes[0], 28);
    EXPECT_EQ(theme.fontSizes[8], 24); // zero keeps the default
    EXPECT_EQ(theme.fontSizes[10], 44); // so does a negative size
    // Sizes are bounded to what the screen can use, 8 to 200.
    ThemeItem bounded = themeFrom(R"({"name": "Big", "fontsize": {"nav_font1": 10000, "nav_font2": 200,
        "content_font1": 201, "content_font2": 8, "content_font3": 7, "content_font4": 1e300}})");
    EXPECT_EQ(bounded.fontSizes[0], 32);
    EXPECT_EQ(bounded.fontSizes[1], 200);
    EXPECT_EQ(bounded.fontSizes[2], 36);
    EXPECT_EQ(bounded.fontSizes[3], 8);
    EXPECT_EQ(bounded.fontSizes[4], 48);
    EXPECT_EQ(bounded.fontSizes[5], 72);
    EXPECT_EQ(theme.colors[0].r, 255);
    EXPECT_EQ(theme.colors[0].g, 0);
    EXPECT_EQ(theme.colors[0].a, 255);
    EXPECT_EQ(theme.colors[1].r, 255); // "red" leaves the default white
    EXPECT_EQ(theme.colors[1].g, 255);
}

TEST_F(Themes, LocalizedMembersWin)
{
    setSystemLanguage("ch.lang");
    ThemeItem theme = themeFrom(R"({"name": "Night", "name.ch.lang": "Ye"})");
    setSystemLanguage("en.lang");
    EXPECT_EQ(theme.name, "Ye");
}

TEST_F(Themes, FoldersWithoutANameAreNoThemes)
{
    std::vector<ThemeItem> list;
    for (const char *json : {R"({"preview": "x.png"})", R"({"name": 5})", "[]"}) {
        cJSON *config = cJSON_Parse(json);
        handleThemeItemList(&list, "/mnt/SDCARD/Themes", "X", config);
        cJSON_Delete(config);
    }
    EXPECT_TRUE(list.empty());
}

TEST_F(Themes, TheListComesFromOneThemesFolder)
{
    shelltest::writeFile("/mnt/SDCARD/Themes/Night/config.json", R"({"name": "Night"})");
    shelltest::writeFile("/mnt/SDCARD/Themes/Broken/config.json", "{oops");
    shelltest::writeFile("/mnt/SDCARD/Themes/.hidden/config.json", R"({"name": "Hidden"})");
    shelltest::writeFile("/mnt/SDCARD/Themes/Empty/readme.txt", "");
    loadThemeList();
    ASSERT_EQ(gThemeList.size(), 1u);
    EXPECT_EQ(gThemeList[0].name, "Night");

    // An internal storage themes folder, even empty, hides the SD card's.
    shelltest::writeFile("/mnt/UDISK/Themes/.keep", "");
    loadThemeList();
    EXPECT_TRUE(gThemeList.empty());
}

TEST_F(Themes, TheSavedThemeIsUsedOnlyWhenItsPathMatchesExactly)
{
    shelltest::writeFile("/mnt/SDCARD/Themes/Night/config.json", R"({"name": "Night"})");
    loadThemeList();
    ASSERT_EQ(gThemeList.size(), 1u);
    for (const char *saved : {"/mnt/SDCARD/Themes/Night", "/mnt/SDCARD/Themes/Other/"}) {
        uninit_skin();
        free(gThemePath);
        gThemePath = strdup(saved);
        EXPECT_TRUE(chooseThemeAndLoadSkin()) << saved;
        EXPECT_STREQ(gThemePath, "../res/") << saved;
    }
    uninit_skin();
    free(gThemePath);
    gThemePath = strdup("/mnt/SDCARD/Themes/Night/");
    EXPECT_TRUE(chooseThemeAndLoadSkin());
    EXPECT_STREQ(gThemePath, "/mnt/SDCARD/Themes/Night/");
    // The theme has no sounds of its own: none are borrowed from the built-in one.
    EXPECT_EQ(gKeyChunk, nullptr);
    EXPECT_EQ(gBGMMusic, nullptr);
    EXPECT_NE(background, nullptr); // images fall back to ../res/
    uninit_skin();
    gThemeList.clear();
    free(gThemePath);
    gThemePath = strdup("../res/");
    ASSERT_TRUE(chooseThemeAndLoadSkin());
    EXPECT_NE(gKeyChunk, nullptr);
}

TEST_F(Themes, ImagesFallBackToTheBuiltInResources)
{
    shelltest::writeFile("/mnt/SDCARD/Themes/Night/config.json", R"({"name": "Night"})");
    OrvaniSurface *fallback = LoadOrvaniSurface("/mnt/SDCARD/Themes/Night/", "skin/bg.png");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->getWidth(), 1280);
    delete fallback;
    // An absolute path is the only try.
    EXPECT_EQ(LoadOrvaniSurface("/mnt/SDCARD/Themes/Night/", "/mnt/SDCARD/none.png"), nullptr);
    EXPECT_EQ(LoadOrvaniSurface(nullptr, "skin/none.png"), nullptr);
    // The theme's own picture wins over the built-in one.
    SDL_Surface *tiny = createArgbSurface(3, 2);
    IMG_SavePNG(tiny, "/mnt/SDCARD/Themes/Night/bg3x2.png");
    SDL_FreeSurface(tiny);
    shelltest::writeFile("/tmp/unused", "");
    OrvaniSurface *own = LoadOrvaniSurface("/mnt/SDCARD/Themes/Night/", "bg3x2.png");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getWidth(), 3);
    delete own;
}

TEST_F(Themes, TheSkinNeedsItsBackgroundAndListFont)
{
    ThemeItem broken;
    init_def_skin(broken);
    broken.path = "/mnt/SDCARD/Themes/Nothing/";
    broken.font = "/nowhere/font.ttf";
    uninit_skin();
    // The fonts fall back to ../res/ and so do the images: still a skin.
    EXPECT_TRUE(init_skin(broken));
    uninit_skin();
    ASSERT_TRUE(init_skin(gDefaultTheme));
}

} // namespace
