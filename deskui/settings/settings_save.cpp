#include "deskui/settings/settings_save.h"

#include "common/logger.h"
#include "common/settings_store.h"
#include "deskui/shell/theme.h"

std::atomic<bool> gSettingsSaveStopped{false};

void saveSettingsFile()
{
    if (gSettingsSaveStopped) {
        oprintf("settings not saved: a factory reset is under way\n");
        return;
    }
    saveSystemState(&gShmInfo, gThemePath);
}
