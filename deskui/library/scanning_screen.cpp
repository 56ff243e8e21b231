#include "deskui/library/scanning_screen.h"

#include "common/logger.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/screen.h"
#include "deskui/shell/status_bar.h"

#include <SDL2/SDL.h>

void draw_rom_browser_scanning_anim(ScanningData *sdata)
{
    if (!sdata)
        return;
    oprintf("sdata->type is %d\n", sdata->type);
    draw_back(sdata->title, sdata->type, sdata->background, sdata->themecolor, sdata->effectsh);
    // A job that ends at once leaves no animation behind.
    // A job that ends within 280 ms leaves no animation behind.
    if (sScanning.waitClearFor(280))
        return;
    if (sdata->withCount)
        drawprogress(getLangStr(83), {610, 340, 70, 50}, {610, 340, 70, 50}, true, libraryBusyCounters());
    else
        drawprogress(getLangStr(83), {610, 360, 70, 10}, {610, 360, 70, 10}, false, libraryBusyCounters());
}
