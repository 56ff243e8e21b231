/*
 * Tears down window stacks and paces the frame loop.
 */
#include "deskui/shell/window.h"

#include "common/logger.h"
#include "deskui/shell/lang.h"

WindowStack *gWinList = nullptr;
WindowStack gPopupList;
OrvanisWindow *gMainWindow = nullptr;
int s_bootFpsTimeout = 0;

void clearPopupList()
{
    for (OrvanisWindow *popup : gPopupList) {
        popup->quit();
        delete popup;
    }
    gPopupList.clear();
}

void freeWindows(WindowStack &stack)
{
    oprintf("%ld window to free\n", static_cast<long>(stack.size()));
    while (!stack.empty()) {
        OrvanisWindow *window = stack.back();
        oprintf("free window:");
        oprintf("title %s, type %d\n", window->mTitle < 0 ? "" : getLangStr(window->mTitle), window->mType);
        stack.pop_back();
        // Cleared before the delete, so that leave in the frame loop doesn't delete the same
        // window again.
        if (window == gMainWindow)
            gMainWindow = nullptr;
        window->quit();
        delete window;
    }
}

void touchBoostFps(int ms)
{
    if (s_bootFpsTimeout < ms)
        s_bootFpsTimeout = ms;
}

// Unboosted, a 40 ms frame sleeps 60 ms, giving 10 frames a second. Boosted, a 20 ms frame sleeps
// 13 ms and uses up 33 ms of boost, so a boost of 100 lasts four frames.
int framePauseMs(long elapsedMs)
{
    if (s_bootFpsTimeout <= 0)
        return elapsedMs <= 99 ? static_cast<int>(100 - elapsedMs) : 0;
    int pause = elapsedMs <= 32 ? static_cast<int>(33 - elapsedMs) : 0;
    s_bootFpsTimeout -= 33;
    if (s_bootFpsTimeout < 0)
        s_bootFpsTimeout = 0;
    return pause;
}
