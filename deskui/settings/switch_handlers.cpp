/*
 * Connects the on/off rows to shared slots and program globals. No switch keeps a copy of its
 * state: getValue reads the slot or global each time, and setValue writes it before any further
 * effect, such as the LED scale or the SSH service.
 */
#include "deskui/settings/switch_handlers.h"

#include "common/child_process.h"
#include "common/device_control.h"
#include "common/settings_store.h"
#include "deskui/settings/setting_menu.h"

#include <algorithm>

bool LEDSwitch::getValue()
{
    return GetKeyShm(&gShmInfo, SLOT_LED_SWITCH) != 0;
}

void LEDSwitch::setValue(bool on)
{
    SetKeyShm(&gShmInfo, SLOT_LED_SWITCH, on ? 1 : 0);
    // A negative slot value counts as level 0.
    int level = std::max(GetKeyShm(&gShmInfo, SLOT_LED_VALUE), 0);
    setLEDScaleMax(on ? level : 0);
}

bool NetplaySwitch::getValue()
{
    return GetKeyShm(&gShmInfo, SLOT_NETPLAY) != 0;
}

void NetplaySwitch::setValue(bool on)
{
    SetKeyShm(&gShmInfo, SLOT_NETPLAY, on ? 1 : 0);
}

bool GlobalIntSwitch::getValue()
{
    // Only exactly 1 reads as on; a null pointer reads as off.
    return mValue && *mValue == 1;
}

void GlobalIntSwitch::setValue(bool on)
{
    if (mValue)
        *mValue = on ? 1 : 0;
}

bool HomepageSwitch::getValue()
{
    return gEnableHomeWindow == 1;
}

void HomepageSwitch::setValue(bool on)
{
    gEnableHomeWindow = on ? 1 : 0;
    // The flag is set first because rebuildRows reads it to choose the rows.
    if (mPage)
        mPage->requestRebuild();
}

bool BackToTabSwitch::getValue()
{
    return gAllowFocusOnTab == 1;
}

void BackToTabSwitch::setValue(bool on)
{
    gAllowFocusOnTab = on ? 1 : 0;
}

bool SSHEnableSwitch::getValue()
{
    return gEnableSSH == 1;
}

void SSHEnableSwitch::setValue(bool on)
{
    gEnableSSH = on ? 1 : 0;
    runProgram({"/etc/init.d/sshd", on ? "start" : "stop"});
}
