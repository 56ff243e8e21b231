#pragma once
// Popups: windows on the stack that draw a frozen picture of the screen
// under them, darkened by the theme's mask, with their own panel on top.
// They carry the window type -1 and are closed by the codes 60 and 63.
#include "deskui/shell/orvani_surface.h"
#include "deskui/shell/window.h"

class FloatWindow : public OrvanisWindow {
public:
    explicit FloatWindow(int title = -1) : OrvanisWindow(title, WINDOW_TYPE_POPUP) {}
    ~FloatWindow() override;

    int eventHandling() override { return -1; }
    // The snapshot and the mask.
    int draw() override;
    void quit() override {}
    // Takes the snapshot once.
    void init() override { takeSnapshot(); }
    void saveState(cJSON *) override {}
    void restoreState(cJSON *) override {}
    void refresh() override {}

    // The picture of the screen as last drawn, unless one is held already.
    void takeSnapshot();
    bool hasSnapshot() const { return mSnapshot != nullptr; }

protected:
    OrvaniSurface *mSnapshot = nullptr;

    // The snapshot at the top left at its own size (and the mask over it).
    void drawSnapshot(bool withMask);
};

// A theme image of the current theme, owned by the caller; null when missing.
OrvaniSurface *loadPopupImage(const char *name);
// The top left corner that centres a surface of that size on the screen.
SDL_Point centredOnScreen(OrvaniSurface *surface);
