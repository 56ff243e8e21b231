#pragma once
// The frame a built-in core launch leaves on the screen while the core
// starts: the item's background and "LOADING".
#include <string>

// Size of the first swap area of /proc/swaps, 0 without one.
int firstSwapSize();

void drawLaunchLoadingScreen(const std::string &background, const std::string &themecolor,
                             const std::string &effectsh);
