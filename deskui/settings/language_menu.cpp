/*
 * Builds one row per language in the list and, when a row is chosen, makes that language the
 * system's and reloads the font with the current theme record. Row positions double as indexes
 * into mLanguages, so rows must be added in list order with none skipped.
 */
#include "deskui/settings/chooser_pages.h"

#include "common/localized_json.h"
#include "common/logger.h"
#include "deskui/settings/setting_items.h"
#include "deskui/shell/theme.h"

namespace {
const char *themeFolder()
{
    return gThemePath ? gThemePath : "../res/";
}

// The theme record in use: the listed one of the current folder, else the
// built-in one.
ThemeItem &currentThemeRecord()
{
    for (ThemeItem &theme : gThemeList)
        if (gThemePath && theme.path == gThemePath)
            return theme;
    return gDefaultTheme;
}
} // namespace

LanguageMenu::LanguageMenu()
{
    if (std::vector<LanguageDesc> *languages = getLangList())
        mLanguages = *languages;
    for (const LanguageDesc &language : mLanguages) {
        // The row takes over the icon and deletes it; with a null icon it draws the language's
        // text instead.
        OrvaniSurface *icon = language.icon.empty() ? nullptr : LoadOrvaniSurface(themeFolder(), language.icon.c_str());
        addRow(new SettingIconItem(nullptr, mRowFocusedBg, mRowNormalBg, icon, language.lang));
    }
}

int LanguageMenu::select()
{
    // With no languages even position 0 is out of range, so this returns before the list is
    // indexed.
    if (mCurrPos < 0 || mCurrPos >= static_cast<int>(mLanguages.size()))
        return 59;
    const LanguageDesc &language = mLanguages[static_cast<size_t>(mCurrPos)];
    oprintf("switch language to %s\n", language.name.c_str());
    setSystemLanguage(language.name.c_str());
    change_lang_font(currentThemeRecord());
    return 60;
}
