#pragma once
#include "deskui/shell/editor_provider.h"
#include "deskui/shell/icon_menu_item.h"
#include "deskui/shell/list_menu.h"
#include "deskui/shell/lru_cache.h"

#include <vector>

// A list shown as a grid of icon cells, page by page, or as a one-row strip
// (plain, a three-cell carousel, or large cells under a title banner).
// getItemByIndex gives an IconMenuItem*.
class IconMenu : public ListMenu {
public:
    int mStripSlot = 0; // the strip column that shows the cursor
    int mIconTop = -1;  // the icon's top in its cell, -1 centred
    int mIconMaxW = -1; // the box icons are scaled into; below 1 the cell's size
    int mIconMaxH = -1;
    bool mNoCarousel = false;
    std::vector<IconMenuItem *> mItems; // owned, in insertion order
    int mCount = 0;
    int mCols;
    int mRows;
    int mGridLeft = 42;
    int mGridTop = 84;
    int mCellW = 300;
    int mCellH = 300;
    int mGapX = 20;
    int mGapY = 20;
    bool mLabelsUnderCells = true;
    bool mCoverAlways = true;
    LRUCache mIconCache;
    EditorProvider *mEditor = nullptr; // owned; set in edit mode
    OrvaniSurface *mCheckedIcon = nullptr;
    OrvaniSurface *mUncheckedIcon = nullptr;

    IconMenu(int rows, int cols);
    ~IconMenu() override;

    int eventHandling() override;
    int select() override { return -1; }
    void *getItemByIndex(int index) override;
    int getListNum() override { return mCount; }
    void refresh() override {}
    void draw() override;
    void draw1xN();

    void insertItem(IconMenuItem *item);
    // Acts on the cursor cell: the check mark in edit mode, else the cell's kind.
    int onSelected(int code);
    // The grid's handling of one command code; eventHandling feeds it.
    int handleGridCode(int code);

private:
    int moveUp();
    int moveDown();
    void moveLeftInGrid();
    void moveRightInGrid();
    void moveLeftInStrip();
    void moveRightInStrip();
    void placeGridPage();
    void placeStripPage();
    void drawGrid();
    void drawPlainStrip();
    void drawCarousel();
    void drawGridCell(IconMenuItem *item, int x, int y, bool cursorCell);
    OrvaniSurface *scaledPicture(IconMenuItem *item, OrvaniSurface *picture, int w, int h);
};
