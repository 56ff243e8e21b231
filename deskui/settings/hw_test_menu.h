#pragma once
// The hardware test list (window type 19, built when a saved window stack
// names it) and the System page's action that opens the key test.
#include "deskui/settings/setting_menu.h"
#include "deskui/shell/action.h"

class HardwareTestMenu : public SettingMenu {
public:
    HardwareTestMenu();
    // Opens the row's test window; 62 after handing the stress test to the
    // start script, -1 otherwise.
    int select() override;
    int stressSeconds() const { return mStressSeconds; }

private:
    int mStressSeconds = 0;
};

// Opens the key and input test.
class OpenHWTestAction : public Action {
public:
    int dowork(void *arg) override;
};

// The SD card test can run: not a system on SPI NAND without a mounted card.
bool sdCardTestAvailable();
// The launch line of the stress test.
extern const char kStressTestLine[];
