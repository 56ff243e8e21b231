/*
 * Hands the shared slots and current theme path to saveSystemState.
 */
#include "deskui/settings/settings_save.h"

#include "common/settings_store.h"
#include "deskui/shell/theme.h"

void saveSettingsFile()
{
    saveSystemState(&gShmInfo, gThemePath);
}
