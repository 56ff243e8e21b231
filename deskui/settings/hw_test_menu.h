#pragma once
// The hardware test list (window type 19, built when a saved window stack
// names it), its rows on the sorted list's row backgrounds
// ("skin/list-item-1line-sort-bg-f.png" and -n), and the System page's
// action that opens the key test.
#include "deskui/settings/setting_menu.h"
#include "deskui/shell/action.h"

class HardwareTestMenu : public SettingMenu {
public:
    HardwareTestMenu();
    // Opens the row's test window; 62 after handing the stress test to the
    // start script, -1 otherwise.
    int select() override;
    int stressSeconds() const { return mStressSeconds; }
    bool sdCardTestShownAvailable() const { return mSdCardTestAvailable; }

protected:
    void storageChanged() override;

private:
    int mStressSeconds = 0;
    // Read when the list opens and when storage comes or goes, not per frame.
    bool mSdCardTestAvailable = false;
};

// Opens the key and input test.
class OpenHWTestAction : public Action {
public:
    int dowork(void *arg) override;
};

// The SD card test can run: not a system on SPI NAND without a mounted card
// (reads the mount table and logs the answer).
bool sdCardTestAvailable();
// The launch line of the stress test.
extern const char kStressTestLine[];
