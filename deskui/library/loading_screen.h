#pragma once
// The frame a built-in core launch leaves on the screen while the core
// starts: the item's background and "LOADING".
#include <string>

void drawLaunchLoadingScreen(const std::string &background, const std::string &themecolor,
                             const std::string &effectsh);
