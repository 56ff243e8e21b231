#pragma once
#include "deskui/shell/list_menu.h"
#include "deskui/shell/lru_cache.h"
#include "deskui/shell/orvani_surface.h"
#include "deskui/shell/text_menu_item.h"

#include <SDL2/SDL_ttf.h>
#include <string>

// A list of text rows: row backgrounds, row numbers, icons, thumbnails,
// labels and sub-labels, favourite stars, a large preview of the cursor
// row's picture and the position in the bottom bar. getItemByIndex gives a
// TextMenuItemProvider* (or null while a loader has not filled the row).
class TextMenuDrawer : public ListMenu {
public:
    OrvaniSurface *mFocusBg = nullptr;
    OrvaniSurface *mNormalBg = nullptr;
    OrvaniSurface *mStarIcon = nullptr;
    OrvaniSurface *mStarIcon2 = nullptr;
    OrvaniSurface *mRowIcon = nullptr; // shown before the cursor row's text
    int mItemHeight = 0;
    int mYSpaceInList = 0;
    bool mShowRowNumber = true;
    bool mShowPreview = false;
    bool mShowListNum = true;
    std::string mScratchText;
    SDL_Color mTextColor;
    bool mFocusTextFlag = false; // the cursor row's text is emphasised
    int mRowsPerPage = 0;
    std::string mThemePath;
    LRUCache mThumbCache;
    LRUCache mPreviewCache;
    bool mEmptyTextInList = false;
    bool mShowRowThumbs = false;
    int mFocusBgX = 10;
    bool mTextAtTop = false;

    TextMenuDrawer(const char *focusBg, const char *normalBg, int rows, int ySpace);
    ~TextMenuDrawer() override;

    int select() override;
    void draw() override;
    int xselect() override;
    void refresh() override;

    // The row's picture: the list's own path for the row, else the item's.
    std::string getThemePath(TextMenuItemProvider *item, int row);
    // One row's text with the part matching the search highlighted.
    void drawListText(TTF_Font *font, SDL_Rect rect, const char *text, SDL_Color color, int align, bool shadow,
                      const char *search, const char *pinyin, const char *altPinyin, const char *altName);

    TextMenuItemProvider *itemAt(int index) { return static_cast<TextMenuItemProvider *>(getItemByIndex(index)); }

    // Keeps the visible page around the cursor (n rows in the list).
    void placePage(int n);
    // The row height of a page of rows rows with ySpace between them in
    // the default 580-pixel list area; never negative.
    static int rowHeightFor(int rows, int ySpace);

private:
    int actOnCursorItem(bool second);
    void drawRow(int row, int n);
    void drawPreview();
    OrvaniSurface *thumbnailFor(const std::string &path);
};
