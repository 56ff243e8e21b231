/*
 * Ties the settings pages to the shell's registries. The types in the table share one builder,
 * which picks the page from the requested type, while the stick window has its own maker in the
 * window registry. A new page type needs an entry in kPageTypes to be registered here.
 */
#include "deskui/settings/settings_install.h"

#include "deskui/settings/joypad_test_window.h"
#include "deskui/settings/settings_pages.h"
#include "deskui/shell/list_page_registry.h"

namespace {
ListMenu *buildPage(const ListPageContext &page)
{
    return buildSettingsPage(page.type);
}

const int kPageTypes[] = {
    SETTINGS_TYPE_DEVICE_INFO, SETTINGS_TYPE_LANGUAGE, SETTINGS_TYPE_THEME,    SETTINGS_TYPE_DISPLAY,
    SETTINGS_TYPE_VOLUME,      SETTINGS_TYPE_KEYMAP,   SETTINGS_TYPE_SYSTEM,   SETTINGS_TYPE_HOMEPAGE,
    SETTINGS_TYPE_TAB_VISIBILITY, SETTINGS_TYPE_DEVELOPER, SETTINGS_TYPE_DATE_TIME, SETTINGS_TYPE_SET_DATE,
    SETTINGS_TYPE_HW_TEST_LIST,
};
} // namespace

void registerSettingsPages()
{
    for (int type : kPageTypes)
        registerListPage(type, {buildPage, nullptr});
    registerWindowType(WINDOW_TYPE_STICK_TEST, makeJoypadTestWindow);
}
