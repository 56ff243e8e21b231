#pragma once
// The two pages that choose rather than set: the menu language and the
// theme. Both close once a choice is made.
#include "deskui/settings/setting_menu.h"
#include "deskui/shell/lang.h"

#include <string>
#include <vector>

struct ThemeItem;

// One row per language (its icon, or its name without one); choosing one
// switches every string and the fonts at once.
class LanguageMenu : public SettingMenu {
public:
    LanguageMenu();
    // 60 after switching; 59 (ignored) off the list.
    int select() override;

private:
    std::vector<LanguageDesc> mLanguages;
};

// The built-in theme, then one row per theme; the theme in use is ticked.
// Moving onto a theme shows its preview through the overlay's toast.
class ThemeMenu : public SettingMenu {
public:
    ThemeMenu();
    ~ThemeMenu() override;
    int moveForward() override;
    int moveBackward() override;
    // 60 (the page closes); -1 off the list.
    int select() override;

private:
    OrvaniSurface *mTick = nullptr;
    void showPreview();
};

// The toast that shows a theme's preview picture at path.
std::string themePreviewToast(const std::string &path);
// The picture a theme's preview names: absolute as it is, else in its folder.
std::string themePreviewPath(const ThemeItem &theme);
// The folder of a theme's overlay resources, as the overlay and the music
// server are told it: the built-in folder as it is.
std::string themeResourceFolder(const std::string &themePath);
// Switches the whole menu to a theme: skin, fonts, sounds, background,
// music, the settings file and the overlay's and music server's resource
// folders. False (and the theme in use kept) when its skin does not load.
bool switchTheme(ThemeItem &theme);
