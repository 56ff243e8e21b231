#pragma once
// The switch handlers of the settings pages: on/off values in shared
// setting slots and program globals, applied when they change.
#include "deskui/settings/setting_handler.h"

class SettingMenu;

// The LEDs, slot 8; the LED scale follows (4 x the LED level, or 0).
class LEDSwitch : public SwitchHandler {
public:
    bool getValue() override;
    void setValue(bool on) override;
};

// The netplay host mode, slot 6.
class NetplaySwitch : public SwitchHandler {
public:
    bool getValue() override;
    void setValue(bool on) override;
};

// An int global that is 1 when on (tab flags, key tone).
class GlobalIntSwitch : public SwitchHandler {
public:
    explicit GlobalIntSwitch(int *value) : mValue(value) {}
    bool getValue() override;
    void setValue(bool on) override;

private:
    int *mValue;
};

// The navigation page, gEnableHomeWindow; its page's rows depend on it, so
// changing it rebuilds them.
class HomepageSwitch : public SwitchHandler {
public:
    explicit HomepageSwitch(SettingMenu *page) : mPage(page) {}
    bool getValue() override;
    void setValue(bool on) override;

private:
    SettingMenu *mPage; // not owned: the page owns the row that owns this
};

// Focus may move onto the tab bar, gAllowFocusOnTab.
class BackToTabSwitch : public SwitchHandler {
public:
    bool getValue() override;
    void setValue(bool on) override;
};

// The SSH service, gEnableSSH: started or stopped at once.
class SSHEnableSwitch : public SwitchHandler {
public:
    bool getValue() override;
    void setValue(bool on) override;
};
