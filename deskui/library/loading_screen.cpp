/*
 * Draws a single frame: the item's background, then the text over it, then the flip that shows
 * both. Without a renderer it does nothing.
 */
#include "deskui/library/loading_screen.h"

#include "deskui/shell/background.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/screen.h"
#include "deskui/shell/text.h"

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
