#pragma once
// The settings pages, each built by the generic list window for its window
// type. The pages that change settings write the settings file when they
// close (their destructor, after their images are freed).
#include "deskui/settings/setting_items.h"
#include "deskui/settings/setting_menu.h"

class SwitchHandler;
class ValueHandler;

enum SettingsWindowType {
    SETTINGS_TYPE_DEVICE_INFO = 17,
    SETTINGS_TYPE_HW_TEST_LIST = 19,
    SETTINGS_TYPE_LANGUAGE = 22,
    SETTINGS_TYPE_THEME = 24,
    SETTINGS_TYPE_WIFI = 25,
    SETTINGS_TYPE_BLUETOOTH = 29,
    SETTINGS_TYPE_DISPLAY = 36,
    SETTINGS_TYPE_VOLUME = 37,
    SETTINGS_TYPE_HOTSPOT = 38,
    SETTINGS_TYPE_KEYMAP = 39,
    SETTINGS_TYPE_SYSTEM = 40,
    SETTINGS_TYPE_DATE_TIME = 42,
    SETTINGS_TYPE_ZONE_PICKER = 43,
    SETTINGS_TYPE_SET_DATE = 44,
    SETTINGS_TYPE_HOMEPAGE = 49,
    SETTINGS_TYPE_TAB_VISIBILITY = 50,
    SETTINGS_TYPE_DEVELOPER = 51,
};

// A page with value and switch rows: it loads their arrows, text field and
// switch images from the current theme and frees them when it goes.
class SettingPage : public SettingMenu {
public:
    SettingPage();
    ~SettingPage() override;

protected:
    void addValueRow(int labelIndex, ValueHandler *handler);
    void addSwitchRow(int labelIndex, SwitchHandler *handler);
    // A row with a label that runs the action when chosen (owned by the row).
    void addActionRow(int labelIndex, Action *action);
    // The page's images go before the save; a page that saves calls this
    // first in its destructor.
    void freeImages();

    ValueRowImages mValueImages;
    OrvaniSurface *mSwitchOn = nullptr;
    OrvaniSurface *mSwitchOff = nullptr;
};

// Pages whose closing writes the settings file.
class SavingSettingPage : public SettingPage {
public:
    ~SavingSettingPage() override;
};

class SettingDispalyMenu : public SavingSettingPage {
public:
    SettingDispalyMenu();
};

class SettingVolumeMenu : public SavingSettingPage {
public:
    SettingVolumeMenu();
};

class SettingKeymapMenu : public SavingSettingPage {
public:
    SettingKeymapMenu();
};

class SettingSystemMenu : public SavingSettingPage {
public:
    SettingSystemMenu();
};

// Its rows depend on the navigation-page switch, which rebuilds them.
class SettingHomepageMenu : public SavingSettingPage {
public:
    SettingHomepageMenu();

protected:
    void rebuildRows() override;
};

class TabVisibilityMenu : public SavingSettingPage {
public:
    TabVisibilityMenu();
};

// Saves nothing itself: its switch reaches the file when the System page
// under it closes.
class DeveloperMenu : public SettingPage {
public:
    DeveloperMenu();
};

// The device information page: label and value rows read once.
SettingMenu *buildDeviceInfoPage();

// The settings page of a window type, or null for a type that is not one.
SettingMenu *buildSettingsPage(int type);
