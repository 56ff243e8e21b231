#pragma once
#include "deskui/shell/orvani_surface.h"
#include "deskui/shell/window.h"

#include <string>
#include <vector>

// The navigation page: a strip of large icons, one per tab, and a search
// button above it. This is the form the shell can draw on its own; the tab
// window it opens and the icon strip of the list framework take over the
// cells once they are part of the build.
class HomeWindow : public OrvanisWindow {
public:
    HomeWindow();
    ~HomeWindow() override;

    int eventHandling() override;
    int draw() override;
    void quit() override {}
    void init() override {}
    void saveState(cJSON *obj) override;
    void restoreState(cJSON *obj) override;
    void refresh() override;

    // The strip's state, for tests.
    int cursor() const { return mCurrPos; }
    int stripSlot() const { return mStripSlot; }
    int cellCount() const { return static_cast<int>(mCells.size()); }
    bool stripFocused() const { return mGridFocused != 0; }

private:
    struct Cell {
        int titleId;
        OrvaniSurface *focusIcon;
        OrvaniSurface *normalIcon;
    };
    std::vector<Cell> mCells;
    int mCurrPos = 0;
    int mPageStart = 0;
    int mPageEnd = 0;
    int mStripSlot = 0;
    int mGridFocused = 1;
    OrvaniSurface *mSearchIcon = nullptr;
    OrvaniSurface *mSearchIconFocused = nullptr;
    std::string mThemePath;

    void loadImages();
    void freeImages();
    void moveLeft();
    void moveRight();
    void drawStrip();
};
