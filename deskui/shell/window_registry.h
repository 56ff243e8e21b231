#pragma once
// Which class a window type is built from. The framework knows no page:
// each page layer registers the window types it owns when the application
// starts, and the saved stack, the icon cells and the folder rows build
// their windows through here. A type nobody registered is built by the
// generic maker (the application's plain list window).
#include "deskui/shell/window.h"

#include <string>

// What a saved stack entry, an icon cell or a row knows of the window to open.
struct WindowRequest {
    int type = 0;
    int titleId = -1;      // UI string id, or -1 for titleText
    std::string titleText;
    void *data = nullptr;  // not owned, e.g. the emulator of a game list
    std::string path;      // a sub-folder below the list's own
    std::string background;
    std::string themeColour;
    std::string ledEffect;
};

// Builds the window, not yet initialised; null when the type has no window
// in this build.
using WindowMaker = OrvanisWindow *(*)(const WindowRequest &request);

// One maker per type; registering a type again replaces its maker.
void registerWindowType(int type, WindowMaker make);
// The maker of every type without one of its own.
void registerGenericWindow(WindowMaker make);
// Forgets every registration (tests that build their own set).
void clearWindowRegistry();

// The window of the request's type from its registered or the generic maker;
// null when neither builds one.
OrvanisWindow *makeWindow(const WindowRequest &request);
// makeWindow, then init, then pushed on the running stack (gWinList);
// 0, or -1 when there is no window or no stack.
int openWindow(const WindowRequest &request);
