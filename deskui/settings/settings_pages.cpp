// The rows of each settings page, top to bottom.
#include "deskui/settings/settings_pages.h"

#include "common/settings_store.h"
#include "deskui/settings/chooser_pages.h"
#include "deskui/settings/date_time_pages.h"
#include "deskui/settings/hw_test_menu.h"
#include "deskui/settings/open_window_action.h"
#include "deskui/settings/switch_handlers.h"
#include "deskui/settings/system_actions.h"
#include "deskui/settings/value_handlers.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/window.h"

namespace {
// Numbers of texts in the language list, not positions on a page, which is why they are set by
// hand and have gaps. Changing one puts another text on its row.
enum Label {
    kStrGames = 0,
    kStrFavorites = 1,
    kStrApps = 2,
    kStrRecent = 18,
    kStrKeymap = 22,
    kStrLanguage = 23,
    kStrVolume = 24,
    kStrBgmVolume = 25,
    kStrBrightness = 26,
    kStrRefreshRoms = 27,
    kStrFactoryReset = 28,
    kStrFlashMode = 29,
    kStrDeviceInfo = 30,
    kStrHardwareTest = 31,
    kStrPowerOff = 86,
    kStrNetplay = 118,
    kStrLed = 139,
    kStrBests = 140,
    kStrLedBrightness = 145,
    kStrAdjustJoystick = 152,
    kStrDateAndTime = 171,
    kStrRumble = 186,
    kStrLockScreenTime = 187,
    kStrColorTemperature = 192,
    kStrContrast = 193,
    kStrSaturation = 194,
    kStrExposure = 195,
    kStrPorts = 196,
    kStrNavigationPage = 198,
    kStrFocusOnTabBar = 199,
    kStrConfirmationButton = 200,
    kStrOsdShortcut = 202,
    kStrTabVisibility = 203,
    kStrEnableKeytone = 205,
    kStrUseJoystick = 209,
    kStrDeveloper = 210,
    kStrEnableSsh = 211,
};

// Upper limits handed to the slot handlers below, each together with its slot and the function
// that applies a new value.
constexpr int kBrightnessMax = 10;
constexpr int kLedLevelMax = 10;
constexpr int kBgmVolumeMax = 20;
constexpr int kRumbleMax = 5;
} // namespace

// Rows appear in the order of these calls. The brightness and LED level rows pair a shared slot
// with an apply function, while the others bring a handler class of their own.
SettingDispalyMenu::SettingDispalyMenu()
{
    addValueRow(kStrBrightness, new ShmValueHandler(SLOT_BRIGHTNESS, kBrightnessMax, applyBacklight));
    addSwitchRow(kStrLed, new LEDSwitch());
    addValueRow(kStrLedBrightness, new ShmValueHandler(SLOT_LED_VALUE, kLedLevelMax, applyLedBrightness));
    addValueRow(kStrLockScreenTime, new DimTimeHandler());
    addValueRow(kStrContrast, new ColorContrastHandler());
    addValueRow(kStrSaturation, new ColorSaturationHandler());
    addValueRow(kStrColorTemperature, new ColorTemperatureHandler());
    addValueRow(kStrExposure, new ColorBrightnessHandler());
}

SettingVolumeMenu::SettingVolumeMenu()
{
    addValueRow(kStrVolume, new VolumeHandler());
    addValueRow(kStrBgmVolume, new ShmValueHandler(SLOT_BGM_VOLUME, kBgmVolumeMax, applyBgmVolume));
    addValueRow(kStrRumble, new ShmValueHandler(SLOT_RUMBLE_LEVEL, kRumbleMax, applyRumbleLevel));
    // The key tone has no shared slot: the switch writes the global through this pointer, and
    // closing the page saves it.
    addSwitchRow(kStrEnableKeytone, new GlobalIntSwitch(&gEnableKeyTone));
}

SettingKeymapMenu::SettingKeymapMenu()
{
    addValueRow(kStrKeymap, new KeymapHandler());
    addValueRow(kStrConfirmationButton, new ConfirmationButtonHandler());
    addValueRow(kStrOsdShortcut, new OSDShortcutHandler());
    addValueRow(kStrUseJoystick, new UIUseJoystickHandler());
}

SettingSystemMenu::SettingSystemMenu()
{
    addActionRow(kStrPowerOff, new PowerOffAction());
    std::vector<LanguageDesc> *languages = getLangList();
    // This must agree with the language case in buildSettingsPage, which returns null for fewer
    // than two languages; otherwise the row would open a window without a list.
    if (languages && languages->size() > 1)
        addActionRow(kStrLanguage, new OpenWindowAction(SETTINGS_TYPE_LANGUAGE, kStrLanguage, nullptr));
    addSwitchRow(kStrNetplay, new NetplaySwitch());
    addActionRow(kStrRefreshRoms, new RefreshRomsAction());
    // The row carries only a window type; the page itself is made by buildSettingsPage when that
    // window needs its list.
    addActionRow(kStrDateAndTime, new OpenWindowAction(SETTINGS_TYPE_DATE_TIME, kStrDateAndTime, nullptr));
    addActionRow(kStrFactoryReset, new FactoryResetAction());
    addActionRow(kStrDeveloper, new OpenWindowAction(SETTINGS_TYPE_DEVELOPER, kStrDeveloper, nullptr));
    addActionRow(kStrHardwareTest, new OpenHWTestAction());
    // This window type is not one of SettingsWindowType, so buildSettingsPage has no case for it.
    addActionRow(kStrAdjustJoystick, new OpenWindowAction(WINDOW_TYPE_STICK_TEST, kStrAdjustJoystick, nullptr));
    addActionRow(kStrFlashMode, new RebootEfexAction());
    addActionRow(kStrDeviceInfo, new OpenWindowAction(SETTINGS_TYPE_DEVICE_INFO, kStrDeviceInfo, nullptr));
}

SettingHomepageMenu::SettingHomepageMenu()
{
    // A virtual call inside a constructor runs this class's own version, which is the one wanted
    // here.
    rebuildRows();
}

void SettingHomepageMenu::rebuildRows()
{
    // Without this a rebuild would add a second set of rows below the first. It also frees the row
    // that owns the HomepageSwitch, so that switch asks for the rebuild through requestRebuild and
    // does not call this method itself.
    freeListItem();
    addSwitchRow(kStrNavigationPage, new HomepageSwitch(this));
    // With the navigation page off the list has two rows, with it on three.
    if (gEnableHomeWindow)
        addSwitchRow(kStrFocusOnTabBar, new BackToTabSwitch());
    addActionRow(kStrTabVisibility, new OpenWindowAction(SETTINGS_TYPE_TAB_VISIBILITY, kStrTabVisibility, nullptr));
}

TabVisibilityMenu::TabVisibilityMenu()
{
    addSwitchRow(kStrFavorites, new GlobalIntSwitch(&gEnableFavoriteTab));
    addSwitchRow(kStrRecent, new GlobalIntSwitch(&gEnableRecentPlayedTab));
    addSwitchRow(kStrBests, new GlobalIntSwitch(&gEnableBestsTab));
    addSwitchRow(kStrGames, new GlobalIntSwitch(&gEnableRetroGameTab));
    addSwitchRow(kStrPorts, new GlobalIntSwitch(&gEnablePortsTab));
    addSwitchRow(kStrApps, new GlobalIntSwitch(&gEnableAppsTab));
    // Shares its label with the netplay row of the System page but not its value: this one shows
    // or hides the tab, that one writes SLOT_NETPLAY.
    addSwitchRow(kStrNetplay, new GlobalIntSwitch(&gEnableNetPlayTab));
}

DeveloperMenu::DeveloperMenu()
{
    addSwitchRow(kStrEnableSsh, new SSHEnableSwitch());
}

// Each call makes a new page. The Wi-Fi, Bluetooth, hotspot and zone picker types have no case
// here and give null, so a caller must check the result before using it.
SettingMenu *buildSettingsPage(int type)
{
    switch (type) {
    case SETTINGS_TYPE_LANGUAGE: {
        // A chooser of one language would choose nothing: no list then.
        std::vector<LanguageDesc> *languages = getLangList();
        return languages && languages->size() >= 2 ? new LanguageMenu() : nullptr;
    }
    case SETTINGS_TYPE_THEME: return new ThemeMenu();
    case SETTINGS_TYPE_DATE_TIME: return new DateTimeMenu();
    case SETTINGS_TYPE_SET_DATE: return new SetDateMenu();
    case SETTINGS_TYPE_HW_TEST_LIST: return new HardwareTestMenu();
    case SETTINGS_TYPE_DEVICE_INFO: return buildDeviceInfoPage();
    case SETTINGS_TYPE_DISPLAY: return new SettingDispalyMenu();
    case SETTINGS_TYPE_VOLUME: return new SettingVolumeMenu();
    case SETTINGS_TYPE_KEYMAP: return new SettingKeymapMenu();
    case SETTINGS_TYPE_SYSTEM: return new SettingSystemMenu();
    case SETTINGS_TYPE_HOMEPAGE: return new SettingHomepageMenu();
    case SETTINGS_TYPE_TAB_VISIBILITY: return new TabVisibilityMenu();
    case SETTINGS_TYPE_DEVELOPER: return new DeveloperMenu();
    default: return nullptr;
    }
}
