#include "deskui/library/loading_screen.h"

#include "deskui/shell/background.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/screen.h"
#include "deskui/shell/text.h"

#include "common/logger.h"

#include <cstdio>

int firstSwapSize()
{
    FILE *fp = fopen("/proc/swaps", "re");
    if (!fp)
        return 0;
    char line[256];
    int size = 0;
    // The first line is the header.
    if (fgets(line, sizeof line, fp) && fgets(line, sizeof line, fp)) {
        char name[256];
        if (sscanf(line, "%255s %*s %d %*d %*d", name, &size) == 2)
            oprintf("swap file %s\n", name);
        else
            size = 0;
    }
    fclose(fp);
    return size;
}

void drawLaunchLoadingScreen(const std::string &background, const std::string &themecolor,
                             const std::string &effectsh)
{
    if (!gRenderer)
        return;
    draw_back_internal(background, themecolor, effectsh);
    SDL_Rect rect{0, 70, 1280, 580};
    DrawString(gListFontLarge, rect, getLangStr(75), gListColorTxt, false);
    ScreenUpdateAndFlip();
}
