// The language and theme choosers in process: what choosing switches, the
// preview toast and the overlay's resource folder.
#include "common/localized_json.h"
#include "deskui/settings/chooser_pages.h"
#include "deskui/settings/setting_items.h"
#include "deskui/settings/settings_pages.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/theme.h"
#include "sandbox_support.h"
#include "shell_test_env.h"

#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Exercises the choosers through plain functions, which turn a theme's data into paths and toast
// text, and through real page objects, which read the global theme and language lists. The pages
// take their rows and the current choice from globals, so the tests fill those before building a
// page. Choosing a language goes from the cursor position through handleSettingCode() to the
// system language, and getLangStr() then answers from the new table.
TEST(ThemeChooser, PreviewPathsAndTheToast)
{
    ThemeItem theme;
    theme.path = "/mnt/UDISK/Themes/Night/";
    theme.preview = "shots/preview.png";
    EXPECT_EQ(themePreviewPath(theme), "/mnt/UDISK/Themes/Night/shots/preview.png");
    // A preview given as an absolute path is used as it stands, and only a relative one is
    // appended to the theme's folder.
    theme.preview = "/mnt/SDCARD/elsewhere.png";
    EXPECT_EQ(themePreviewPath(theme), "/mnt/SDCARD/elsewhere.png");
    theme.preview.clear();
    EXPECT_EQ(themePreviewPath(theme), "");

    // Quotes in the path must reach the JSON escaped, or they would end the bg string early. The
    // message closes with a line feed.
    EXPECT_EQ(themePreviewToast("/mnt/a \"b\".png"),
              "{\"type\":\"default\",\"id\":\"com.orvani.osd.msg.themepreview\",\"duration\":2000,\"size\":0,"
              "\"x\":690,\"y\":200,\"w\":80,\"h\":80,\"message\":\" \",\"font\":\"\",\"icon\":\"\","
              "\"bg\":\"/mnt/a \\\"b\\\".png\",\"fontsize\":24,\"fontcolor\":\"FFFFFFFF\"}\n");
}

TEST(ThemeChooser, ResourceFolderHandedToTheOverlay)
{
    EXPECT_EQ(themeResourceFolder("../res/"), "../res/");
    // The theme folder may come with or without its closing slash; both forms give the same
    // result.
    EXPECT_EQ(themeResourceFolder("/mnt/UDISK/Themes/Night/"), "/mnt/UDISK/Themes/Night/skin/osdd_resource/");
    EXPECT_EQ(themeResourceFolder("/mnt/UDISK/Themes/Night"), "/mnt/UDISK/Themes/Night/skin/osdd_resource/");
}

TEST(ThemeChooser, TheBuiltInRowIsTickedOnlyForTheWholePath)
{
    gThemeList.clear();
    ThemeItem night;
    night.name = "Night";
    // This path begins with the built-in "../res/", so a comparison by prefix would tick both
    // rows.
    night.path = "../res/night/";
    gThemeList.push_back(night);
    char *saved = gThemePath;
    for (const char *path : {"../res/", "../res/night/"}) {
        SCOPED_TRACE(path);
        // The global is a plain char pointer and here borrows a string literal, so nothing may
        // write through it. The old pointer goes back after the loop.
        gThemePath = const_cast<char *>(path);
        ThemeMenu page;
        // One built-in row comes first, followed by one row for each entry of gThemeList.
        ASSERT_EQ(page.getListNum(), 2);
        auto *builtIn = dynamic_cast<SettingItem *>(page.rowAt(0));
        auto *listed = dynamic_cast<SettingItem *>(page.rowAt(1));
        bool onBuiltIn = std::string(path) == "../res/";
        EXPECT_EQ(builtIn->mIcon != nullptr, onBuiltIn);
        EXPECT_EQ(listed->mIcon != nullptr, !onBuiltIn);
        EXPECT_EQ(builtIn->label(), "Default");
        EXPECT_EQ(listed->label(), "Night");
    }
    gThemePath = saved;
    gThemeList.clear();
}

// The switch starts the new theme's music through the locked mixer calls,
// which leave a closed mixer (an output change that failed) alone.
TEST(ThemeChooser, TheSwitchStartsTheMusicOnlyOnAnOpenMixer)
{
    shelltest::loadBuiltInSkin();
    ThemeItem copy = gDefaultTheme;
    copy.name = "Copy";
    copy.path = "/usr/orvani/res/";
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "open mixer" : "closed mixer");
        Mix_HaltMusic();
        smixeropend = open;
        ASSERT_TRUE(switchTheme(copy));
        EXPECT_EQ(Mix_PlayingMusic(), open ? 1 : 0);
        Mix_HaltMusic();
        ASSERT_TRUE(switchTheme(gDefaultTheme));
        EXPECT_EQ(Mix_PlayingMusic(), open ? 1 : 0);
        EXPECT_STREQ(gThemePath, "../res/");
    }
    smixeropend = true;
    Mix_HaltMusic();
}

TEST(LanguageChooser, ChoosingSwitchesTheStrings)
{
    sLangStrs.resize(2);
    sLangStrs[0].name = "en.lang";
    sLangStrs[0].lang = "English";
    sLangStrs[1].name = "fr.lang";
    sLangStrs[1].lang = "Français";
    sLangStrs[1].strings[23] = "Langue";
    setSystemLanguage("en.lang");
    std::unique_ptr<SettingMenu> page(buildSettingsPage(22));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->getListNum(), 2);
    EXPECT_EQ(dynamic_cast<SettingIconItem *>(page->rowAt(1))->mText, "Français");
    // The choice is made by position: row 1 belongs to sLangStrs[1], hence fr.lang.
    page->mCurrPos = 1;
    EXPECT_EQ(page->handleSettingCode(CODE_A), CODE_BACK);
    EXPECT_EQ(getSystemLanguage(), "fr.lang");
    EXPECT_STREQ(getLangStr(23), "Langue");
    // Position 5 lies past the two rows, and select() must still return a code without switching
    // to a missing entry.
    page->mCurrPos = 5;
    EXPECT_EQ(page->select(), 59);
    setSystemLanguage("en.lang");

    // With one language there is nothing to choose: no page.
    sLangStrs.resize(1);
    EXPECT_EQ(buildSettingsPage(22), nullptr);
}
} // namespace
