// The drawing of icon lists: the grid of pages and the three strips.
#include "deskui/shell/icon_menu.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/list_pictures.h"
#include "deskui/shell/status_bar.h"
#include "deskui/shell/text.h"
#include "deskui/shell/theme.h"

#include <algorithm>
#include <cstdio>

namespace {
// Null is skipped, so optional pictures can be passed without a test.
void renderAt(OrvaniSurface *surface, int x, int y)
{
    if (!surface)
        return;
    SDL_Rect at = {x, y, 0, 0};
    surface->render(nullptr, &at, true);
}

void renderInto(OrvaniSurface *surface, const SDL_Rect &box)
{
    if (!surface)
        return;
    // render takes a pointer to a rectangle it may change, so it gets a copy of the const box.
    SDL_Rect at = box;
    surface->render(nullptr, &at, false);
}

// Scaled to fit w x h keeping its aspect (small pictures grow), centred in
// the box; the size is what the scale gives.
SDL_Rect fitted(OrvaniSurface *surface, int w, int h)
{
    // The larger ratio decides, so both sides fit: 600x300 in a 300x300 box gives 2 and a size of
    // 300x150, while 150x75 gives 0.5 and also 300x150. The position stays 0,0 for the caller to
    // fill in.
    float factor = std::max(static_cast<float>(surface->getWidth()) / std::max(w, 1),
                            static_cast<float>(surface->getHeight()) / std::max(h, 1));
    // A surface without size would otherwise lead to a division by zero.
    if (factor <= 0)
        return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{0, 0, static_cast<int>(surface->getWidth() / factor),
                    static_cast<int>(surface->getHeight() / factor)};
}

bool hasLineBreak(const std::string &text)
{
    return text.find('\n') != std::string::npos;
}

// Corrects an index by one lap at most, then clamps what is still outside: of 10 items, -1 becomes
// 9 and 12 becomes 2, but -25 becomes 0. The early return for an empty list keeps std::clamp from
// getting an upper bound of -1.
int wrapIndex(int index, int count)
{
    if (count < 1)
        return 0;
    if (index < 0)
        index += count;
    if (index >= count)
        index -= count;
    return std::clamp(index, 0, count - 1);
}
} // namespace

void IconMenu::draw()
{
    // Returning here also protects the placing code below, which clamps the cursor to 0 .. mCount
    // - 1 and needs at least one item.
    if (mCount < 1) {
        DrawString(gListFontTxt, SDL_Rect{0, 0, 1280, 720}, getLangStr(144), gListColorTxt, ALIGN_CENTER);
        return;
    }
    if (mRows == 1) {
        // Tested before the column count, so a three-column strip with mNoCarousel set is drawn
        // plain.
        if (mNoCarousel)
            drawPlainStrip();
        else if (mCols == 3)
            drawCarousel();
        else
            draw1xN();
        return;
    }
    drawGrid();
}

void IconMenu::placeGridPage()
{
    const int pageSize = std::max(mRows * mCols, 1);
    const int N = mCount;
    // A page of 0 to 0 means that none has been placed yet, and the cursor then starts at 0. A
    // list of one item ends up at 0 to 0 after each call, which changes nothing as its cursor can
    // only be 0.
    if (mPageStart == 0 && mPageEnd == 0) {
        mCurrPos = 0;
        mPageEnd = pageSize - 1;
    }
    mCurrPos = std::clamp(mCurrPos, 0, N - 1);
    // One page per step, as often as needed, so a cursor restored or moved
    // far away still gets its page on this frame.
    while (mCurrPos < mPageStart) {
        int start = mPageStart - pageSize;
        mPageStart = start < 0 ? 0 : start;
        mPageEnd = mPageStart + pageSize - 1;
    }
    // With 8 cells a page and 20 items, a cursor at 17 moves the page from 0-7 to 8-15 and then
    // 16-23, which is cut to 16-19 below.
    while (mCurrPos > mPageEnd) {
        mPageStart = mPageEnd + 1;
        mPageEnd = mPageEnd + pageSize;
    }
    if (mPageStart >= N)
        mPageStart = N - 1;
    // Cut only after the loops, which step by whole pages. moveUp and moveDown rely on this end to
    // keep the cursor on an existing item.
    if (mPageEnd >= N)
        mPageEnd = N - 1;
}

// Paints one cell from back to front: background, cover, icon, text and check mark, so the order
// of the blocks matters. cursorCell tells where the cursor is, while the focused look also needs
// the list to have the focus.
void IconMenu::drawGridCell(IconMenuItem *item, int x, int y, bool cursorCell)
{
    const bool focusedCell = cursorCell && mFocused;
    OrvaniSurface *icon = focusedCell ? item->mFocusIcon : item->mNormalIcon;
    OrvaniSurface *cellBg = focusedCell ? item->mFocusCellBg : item->mNormalCellBg;

    if (cellBg) {
        // Only the width decides: a narrower background is centred unscaled, any other one is
        // fitted to the cell's rectangle.
        if (cellBg->getWidth() < mCellW)
            renderAt(cellBg, x + (mCellW - cellBg->getWidth()) / 2, y + (mCellH - cellBg->getHeight()) / 2);
        else
            renderInto(cellBg, SDL_Rect{x, y, mCellW, mCellH});
    }
    if (OrvaniSurface *cover = item->mCoverImage; cover && (mCoverAlways || !icon)) {
        // A cover smaller than the cell in both directions is not enlarged. A larger one is scaled
        // down: 600x400 in a 300x300 cell becomes 300x200, placed 50 below the cell's top.
        if (cover->getWidth() < mCellW && cover->getHeight() < mCellH) {
            renderAt(cover, x + (mCellW - cover->getWidth()) / 2, y + (mCellH - cover->getHeight()) / 2);
        } else {
            SDL_Rect box = fitted(cover, mCellW, mCellH);
            box.x = x + (mCellW - box.w) / 2;
            box.y = y + (mCellH - box.h) / 2;
            renderInto(cover, box);
        }
    }
    if (icon) {
        const int boxW = mIconMaxW < 1 ? mCellW : mIconMaxW;
        const int boxH = mIconMaxH < 1 ? mCellH : mIconMaxH;
        // Unlike a small cover, a small icon grows to its box. In a 300x300 cell with a 200x200
        // box, a 100x100 icon becomes 200x200 and is centred at 50,50; with mIconTop at 10 it
        // starts at 50,10 instead.
        SDL_Rect box = fitted(icon, boxW, boxH);
        box.x = x + (mCellW - box.w) / 2;
        box.y = mIconTop < 0 ? y + (mCellH - box.h) / 2 : y + mIconTop + (boxH - box.h) / 2;
        renderInto(icon, box);
    }

    const std::string title = item->title();
    if (mLabelsUnderCells) {
        SDL_Rect label = {x, y + 190, mCellW, 30};
        const std::string subLabel = item->subLabel();
        if (hasLineBreak(title)) {
            // Two lines need more room, so the text starts higher. The sub-label is placed from
            // label.y and moves up with it.
            label.y -= 20;
            DrawStringLinesSpacing(gListFontTxtSel, label, title.c_str(), focusedCell ? -6 : -8);
        } else {
            DrawString(focusedCell ? gListFontTxtSel : gListFontTxt, label, title.c_str(), gListColorTxt,
                       ALIGN_CENTER);
        }
        if (!subLabel.empty()) {
            SDL_Rect sub = {x, label.y + (focusedCell ? 35 : 30), mCellW, 30};
            DrawString(focusedCell ? gListFontSubtxtSel : gListFontSubtxt, sub, subLabel.c_str(), gListColorSubtxt,
                       ALIGN_CENTER);
        }
    } else if (cursorCell) {
        // Without labels under the cells, only the cursor cell writes its title, into one shared
        // box above the grid. A title background, when there is one, also sets the size of that
        // box so the text is centred on it.
        SDL_Rect box = {mGridLeft, 90, 1280 - 2 * mGridLeft, mGridTop - 70};
        if (grid_title_bg) {
            renderAt(grid_title_bg, mGridLeft, 90);
            box = {mGridLeft, 90, grid_title_bg->getWidth(), grid_title_bg->getHeight()};
        }
        DrawString(gListFontTxtSel, box, title.c_str(), gListColorTxt, ALIGN_CENTER);
    }

    if (mEditor)
        renderAt(mEditor->isItemChecked(item) ? mCheckedIcon : mUncheckedIcon, x + 17, y + 17);
}

void IconMenu::drawGrid()
{
    // Must come first: the loop below and the page number both depend on the cursor and page it
    // settles.
    placeGridPage();
    const int pageSize = std::max(mRows * mCols, 1);
    for (int k = 0; k <= mPageEnd - mPageStart; ++k) {
        auto *item = static_cast<IconMenuItem *>(getItemByIndex(mPageStart + k));
        if (!item)
            break;
        // Cells fill row by row. With 4 columns and the default sizes, k 5 is column 1, row 1,
        // drawn at 362,404.
        const int c = k % mCols, r = k / mCols;
        drawGridCell(item, mGridLeft + (mCellW + mGapX) * c, mGridTop + (mCellH + mGapY) * r,
                     mPageStart + k == mCurrPos);
    }
    // Pages are shown counting from 1: with 8 cells a page, cursor 17 of 20 items is page 3 of 3.
    drawListNumAtStatBar(mCurrPos / pageSize + 1, (mCount + pageSize - 1) / pageSize);
}

// Works out which item stands in the first column so that the cursor item falls on mStripSlot. It
// needs at least one item.
void IconMenu::placeStripPage()
{
    if (mPageStart == 0 && mPageEnd == 0) {
        // On the first drawing the cursor is taken from the slot, not the other way round. With 5
        // filled columns insertItem left slot 1, so the cursor is 1 and the page starts at 0.
        mCurrPos = std::clamp(mStripSlot, 0, mCount - 1);
        mPageStart = std::max(mStripSlot - (mCols / 2 - 1), 0);
    } else {
        mPageStart = wrapIndex(mCurrPos - mStripSlot, mCount);
    }
    // Not cut to the item count, unlike a grid page, so the drawing loops must test mCount
    // themselves.
    mPageEnd = mPageStart + mCols - 1;
}

void IconMenu::drawPlainStrip()
{
    placeStripPage();
    for (int j = 0; j < mCols && mPageStart + j < mCount; ++j) {
        IconMenuItem *item = mItems[static_cast<size_t>(mPageStart + j)];
        const bool slot = j == mStripSlot;
        const bool focusedCell = slot && mFocused;
        const int x = mGridLeft + j * (mCellW + mGapX);
        const int top = mGridTop;
        // -1 means not set yet. The first layer drawn fixes the label's height and later ones
        // leave it: a 260 high background in a 300 high cell starts 20 down, so the label is 340
        // below the cell's top.
        int labelTop = -1;
        if (OrvaniSurface *bg = focusedCell ? item->mFocusCellBg : item->mNormalCellBg) {
            int y = top + (mCellH - bg->getHeight()) / 2;
            renderAt(bg, x, y);
            labelTop = y + mCellH + 20;
        }
        // The cover comes first so that the icon lies on top of it.
        for (OrvaniSurface *picture : {item->mCoverImage, focusedCell ? item->mFocusIcon : item->mNormalIcon}) {
            if (!picture)
                continue;
            int y = top + (mCellH - picture->getHeight()) / 2;
            renderAt(picture, x + (mCellW - picture->getWidth()) / 2, y);
            if (labelTop < 0)
                labelTop = y + mCellH + 30;
        }
        if (labelTop < 0)
            labelTop = top + mCellH + 30;
        // The cursor's title keeps the bright colour even when the strip has no focus.
        DrawString(gListFontTxt, SDL_Rect{x, labelTop, mCellW, 30}, item->title().c_str(),
                   slot ? gListColorTxt : gListColorSubtxt, ALIGN_CENTER);
    }
}

void IconMenu::drawCarousel()
{
    if (mPageStart == 0 && mPageEnd == 0) {
        mCurrPos = std::clamp(mStripSlot, 0, mCount - 1);
        mPageStart = mStripSlot;
    } else {
        mPageStart = wrapIndex(mCurrPos - mStripSlot, mCount);
    }
    mPageEnd = mPageStart + 2;

    // The cursor cell grows from 400 to 500 when focused. Its top moves from 160 to 110, so its
    // middle stays at 360, level with its neighbours.
    const int B = mFocused ? 500 : 400;
    const int T = mFocused ? 110 : 160;
    // The shift of the whole row. When focused, the first item starts at 25 and the last of three
    // or more, in slot 2, spans 755 to 1255, leaving 25 on the right; in between, both neighbours
    // are partly cut off by the screen edges.
    int offset = 10;
    if (mFocused) {
        if (mCurrPos == 0)
            offset = 25;
        else if (mCurrPos == mCount - 1 && mCount > 2)
            offset = -145;
        else
            offset = -60;
    }
    for (int j = 0; j < 3 && mPageStart + j < mCount; ++j) {
        IconMenuItem *item = mItems[static_cast<size_t>(mPageStart + j)];
        const bool cursorCell = j == mStripSlot;
        const bool focusedCell = cursorCell && mFocused;
        SDL_Rect cell;
        // Cells are 50 apart, and those right of the cursor also make room for its size. With slot
        // 1 focused and offset -60 they start at -60, 390 and 940.
        if (j < mStripSlot)
            cell = {offset + 450 * j, 160, 400, 400};
        else if (cursorCell)
            cell = {offset + 450 * mStripSlot, T, B, B};
        else
            cell = {offset + 450 * (j - 1) + B + 50, 160, 400, 400};
        renderInto(focusedCell ? item->mFocusCellBg : item->mNormalCellBg, cell);
        renderInto(item->mCoverImage, cell);
        renderInto(focusedCell ? item->mFocusIcon : item->mNormalIcon, cell);
        SDL_Rect label = {cell.x, cursorCell ? (mFocused ? 620 : 570) : 570, cell.w, 30};
        DrawString(gListFontSubtxt, label, item->mTitle.c_str(), focusedCell ? gListColorTxt : gListColorSubtxt,
                   ALIGN_CENTER);
    }
}

// Gives a resized copy of a picture, made once and then reused on later frames. The cache keeps
// the copy and the destructor clears it, so callers must not delete what they get. A failed resize
// is not stored and is tried again on the next drawing.
OrvaniSurface *IconMenu::scaledPicture(IconMenuItem *item, OrvaniSurface *picture, int w, int h)
{
    // The picture's address is part of the key: a cell's focus and normal
    // icons share its title and may share a size.
    char key[512];
    snprintf(key, sizeof key, "%s_%dx%d_%p", item->title().c_str(), w, h, static_cast<void *>(picture));
    if (auto *cached = static_cast<OrvaniSurface *>(mIconCache.get(key)))
        return cached;
    OrvaniSurface *copy = scaledCopyOfSurface(picture, w, h);
    if (copy)
        mIconCache.put(key, copy);
    return copy;
}

void IconMenu::draw1xN()
{
    // Needed although draw tests it too, since this method is public and placeStripPage cannot
    // handle an empty list.
    if (mCount < 1)
        return;
    placeStripPage();
    const int N = mCount;
    int cells = 0;
    while (cells < mCols && mPageStart + cells < N)
        ++cells;
    int offset;
    // A cursor in the first column sets the row at the left margin, and one in the middle shifts
    // it so both ends may be cut off. At the last item or column the row is aligned to the right:
    // 5 cells take 1420, giving -148, while 3 take 880 and stay at 8.
    if (mStripSlot == 0) {
        offset = 8;
    } else if (mStripSlot != N - 1 && mStripSlot != mCols - 1) {
        offset = -65;
    } else {
        const int total = 340 + 270 * (cells - 1);
        offset = total < 1272 ? 8 : 1272 - total;
    }

    for (int j = 0; j < cells; ++j) {
        IconMenuItem *item = mItems[static_cast<size_t>(mPageStart + j)];
        const bool cursorCell = j == mStripSlot;
        // The cursor cell is 70 wider than the others, so those after it move right by that much.
        // With 5 cells, slot 2 and offset -65, they start at -65, 205, 475, 815 and 1085.
        const int x = offset + 270 * j + (j > mStripSlot ? 70 : 0);
        OrvaniSurface *icon = cursorCell ? item->mFocusIcon : item->mNormalIcon;
        // Without focus the cursor cell keeps its large size and focus icon; only its background
        // changes.
        OrvaniSurface *bg = cursorCell ? (mFocused ? item->mFocusCellBg : item->mIdleCursorBg) : item->mNormalCellBg;
        const int bgTop = cursorCell ? 240 : 275;
        renderAt(bg, x, bgTop);

        int labelBase = bgTop;
        // Here a cover replaces the icon instead of lying under it.
        if (OrvaniSurface *picture = item->mCoverImage ? item->mCoverImage : icon) {
            // The background leaves a border of 10 on each side, which the offsets below match: x
            // + 10, and 250 or 285 against 240 or 275. A 320 wide background thus gets a picture
            // 300 wide.
            const int w = bg ? bg->getWidth() - 20 : picture->getWidth();
            const int h = bg ? bg->getHeight() - 20 : picture->getHeight();
            const int top = cursorCell ? 250 : 285;
            if (OrvaniSurface *copy = scaledPicture(item, picture, w, h)) {
                renderAt(copy, x + 10, top);
                labelBase = top;
            }
        }

        const std::string title = item->title();
        const std::string subLabel = item->subLabel();
        SDL_Rect label = {x, labelBase + (cursorCell ? 330 : 260), cursorCell ? 320 : 250, 30};
        // Without a sub-label the title moves down towards the middle of the free space.
        if (subLabel.empty())
            label.y += 20;
        if (cursorCell) {
            if (hasLineBreak(title)) {
                SDL_Rect lines = {label.x, label.y - 30, label.w, label.h};
                DrawStringLines(gListFontTxtSel, lines, title.c_str(), gListColorTxt, ALIGN_CENTER);
            } else {
                DrawString(gListFontTxtSel, label, title.c_str(), gListColorTxt, ALIGN_CENTER);
            }
            if (!subLabel.empty())
                DrawString(gListFontSubtxtSel, SDL_Rect{label.x, label.y + 35, label.w, 30}, subLabel.c_str(),
                           gListColorSubtxt, ALIGN_CENTER);
            std::string banner = title;
            // The banner has a single line, so the title's first line break becomes a space.
            if (size_t brk = banner.find('\n'); brk != std::string::npos)
                banner[brk] = ' ';
            DrawString(gListFontLarge, SDL_Rect{40, 100, 1240, 60}, banner.c_str(), gListColorTxt, ALIGN_LEFT_MIDDLE);
            if (icon_game_type && !subLabel.empty()) {
                renderAt(icon_game_type, 40, 179);
                DrawString(gListFontSubtxt, SDL_Rect{95, 179, 1240, icon_game_type->getHeight()}, subLabel.c_str(),
                           gListColorTxt, ALIGN_LEFT_MIDDLE);
            }
        } else {
            if (hasLineBreak(title)) {
                SDL_Rect lines = {label.x, label.y - 30, label.w, label.h};
                DrawStringLinesSpacing(gListFontTxt, lines, title.c_str(), -2);
            } else {
                DrawString(gListFontTxt, label, title.c_str(), gListColorTxt, ALIGN_CENTER);
            }
            if (!subLabel.empty())
                DrawString(gListFontSubtxt, SDL_Rect{label.x, label.y + 30, label.w, 30}, subLabel.c_str(),
                           gListColorSubtxt, ALIGN_CENTER);
        }
    }
}
