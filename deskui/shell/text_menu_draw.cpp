// The page drawing of a text list.
#include "deskui/shell/image_loader.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/list_pictures.h"
#include "deskui/shell/picture_file.h"
#include "deskui/shell/pinyin_match.h"
#include "deskui/shell/status_bar.h"
#include "deskui/shell/text.h"
#include "deskui/shell/text_menu_drawer.h"
#include "deskui/shell/theme.h"
#include "deskui/shell/utf8_walk.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kThumbSize = 90;
constexpr int kPreviewFrameX = 868;
constexpr int kPreviewFrameY = 80;
constexpr int kPreviewX = 873;
constexpr int kPreviewY = 85;
constexpr int kPreviewW = 390;
constexpr int kPreviewH = 570;
const char kThumbFallback[] = "skin/ic-game-530.png";

// A null surface is skipped, so images that failed to load can be passed straight in.
void renderAt(OrvaniSurface *surface, int x, int y)
{
    if (!surface)
        return;
    SDL_Rect at = {x, y, 0, 0};
    surface->render(nullptr, &at, true);
}

// A font whose file could not be opened counts as height 0, which lets the row layout carry on;
// DrawString then draws nothing for it.
int fontHeight(TTF_Font *font)
{
    return font ? TTF_FontHeight(font) : 0;
}

// The text cut to its first codePoints code points and "...".
std::string cutWithEllipsis(const std::string &text, int codePoints)
{
    const char *p = text.c_str();
    // utf8Next moves p past one whole code point, so the cut never splits a multi-byte character;
    // a shorter text stops at its terminator.
    for (int i = 0; i < codePoints && *p; ++i)
        utf8Next(p);
    return text.substr(0, static_cast<size_t>(p - text.c_str())) + "...";
}

std::string fitted(TTF_Font *font, const std::string &text, int width)
{
    // 0 means the text fits, not that nothing is to be kept, so only a positive count leads to a
    // cut.
    int keep = getTruncateLen(font, text.c_str(), width);
    return keep > 0 ? cutWithEllipsis(text, keep) : text;
}
} // namespace

// Scrolls the page just far enough to hold the cursor. With 6 rows a page, 20 items and page 0 to
// 5, a cursor at 6 gives start 6 - 6 + 1 = 1 and end 6; a cursor above the page becomes its first
// row.
void TextMenuDrawer::placePage(int n)
{
    const int rows = std::max(mRowsPerPage, 1);
    // A cursor left beyond the rows (items removed, a shorter list restored)
    // is brought back, so the page never runs backwards or off the list.
    mCurrPos = std::clamp(mCurrPos, 0, std::max(n - 1, 0));
    if (mPageStart == 0 && mPageEnd == 0)
        mPageEnd = rows - 1;
    if (mCurrPos < mPageStart)
        mPageStart = mCurrPos;
    else if (mCurrPos > mPageEnd)
        mPageStart = mCurrPos - rows + 1;
    if (mPageStart < 0)
        mPageStart = 0;
    if (mPageStart > n - 1)
        mPageStart = std::max(n - 1, 0);
    // A page always spans a page of rows from its start, whatever a restored
    // state or a list that grew since left in it.
    mPageEnd = std::min(mPageStart + rows - 1, n - 1);
}

// The returned texture belongs to mThumbCache and must not be deleted by the caller. All rows
// without a path share one entry under the fallback's name. A failed load is not stored, so the
// next draw tries it again.
OrvaniSurface *TextMenuDrawer::thumbnailFor(const std::string &path)
{
    const std::string key = path.empty() ? kThumbFallback : path;
    if (auto *cached = static_cast<OrvaniSurface *>(mThumbCache.get(key)))
        return cached;
    OrvaniSurface *thumb = LoadOrvaniSurfaceSpecSized(path.c_str(), kThumbSize, kThumbSize, kThumbFallback, true);
    if (thumb)
        mThumbCache.put(key, thumb);
    return thumb;
}

void TextMenuDrawer::drawRow(int row, int n)
{
    (void)n;
    TextMenuItemProvider *item = itemAt(row);
    const int H = mItemHeight;
    const int X = mListRect.x, Y = mListRect.y, W = mListRect.w;
    // Rows are placed relative to the page start: with Y 80, height 93 and gap 4, row 8 of a page
    // starting at 6 sits at 80 + 97 * 2 = 274.
    const int top = Y + (H + mYSpaceInList) * (row - mPageStart);
    const bool cursorRow = row == mCurrPos;
    const int F = fontHeight(gListFontTxt);
    const int F2 = fontHeight(gListFontSubtxt);

    if (OrvaniSurface *bg = cursorRow && mFocused ? mFocusBg : mNormalBg) {
        // A background lower than the row is centred in it, so an 81 pixel image in a 93 pixel row
        // starts 6 down; a taller one starts at the row's top.
        int y = bg->getHeight() < H ? top + (H - bg->getHeight()) / 2 : top;
        renderAt(bg, X + mFocusBgX, y);
    }

    int iconShift = 0, iconWidth = 0;
    // The icon is drawn on the cursor row alone, but its width is reserved on every row so that
    // the labels stay in line as the cursor moves.
    if (mRowIcon) {
        if (cursorRow)
            renderAt(mRowIcon, X + 28, top + (H - mRowIcon->getHeight()) / 2);
        iconWidth = mRowIcon->getWidth();
        iconShift = iconWidth + 2;
    }

    int textX, textW;
    if (mShowRowNumber) {
        char number[16];
        // Numbers count from 1 and stop at 9999, which keeps them at four digits.
        snprintf(number, sizeof number, "%04d", std::min(row + 1, 9999));
        DrawString(gListFontSubtxt, SDL_Rect{X + 28 + iconShift, top + 5, 60, H - 5}, number, gListColorSeq,
                   ALIGN_LEFT_MIDDLE);
        textX = X + 95 + iconShift;
        textW = W - 120 - iconWidth;
    } else {
        textX = X + 30 + iconShift;
        textW = W - 60 - iconWidth;
    }
    if (mShowRowThumbs) {
        if (OrvaniSurface *thumb = thumbnailFor(getThemePath(item, row)))
            renderAt(thumb, textX, top + (H - thumb->getHeight()) / 2);
        textX += 110;
        textW -= 90;
    }

    // With mTextAtTop the text box starts at the row's top and is a full row high, because a label
    // without a sub-label is then centred inside it by ALIGN_CENTER.
    int textTop = mTextAtTop ? top : top + (H - F) / 2 - 2;
    const bool emphasis = mFocusTextFlag && cursorRow;
    // Everything below reads the item, so a row without one shows a language string and ends here.
    if (!item) {
        DrawString(gListFontTxt, SDL_Rect{textX, textTop, textW, H}, getLangStr(76), mTextColor, ALIGN_LEFT_TOP,
                   emphasis, false);
        return;
    }

    OrvaniSurface *labelIcon = item->getLabelIcon();
    if (labelIcon && !mShowRowNumber) {
        renderAt(labelIcon, textX, top + (H - labelIcon->getHeight()) / 2);
        textX += labelIcon->getWidth() + 7;
        textW -= labelIcon->getWidth() + 5;
        textTop = top + (H - F) / 2;
    }

    const std::string fullLabel = item->getLabel();
    const std::string label = fitted(gListFontTxt, fullLabel, textW);
    std::string pinyin = item->getPinyin();
    // The uncut label stands in for missing pinyin, so the search is not limited to the part that
    // fits the row.
    if (pinyin.empty())
        pinyin = fullLabel;
    const std::string altPinyin = item->getOriginalPinyin();
    const std::string altName = item->getFileName();
    const std::string subLabel = item->getSubLabel();
    if (subLabel.empty()) {
        drawListText(gListFontTxt, SDL_Rect{textX, textTop, textW, H}, label.c_str(), mTextColor,
                     mTextAtTop ? ALIGN_CENTER : ALIGN_LEFT_TOP, emphasis, mSearchStr.c_str(), pinyin.c_str(),
                     altPinyin.c_str(), altName.c_str());
    } else {
        // The two lines are placed by their bottom edges, 60 and 90 below the row's top, whatever
        // the font sizes: a label font 32 high starts at 28, a sub-label font 24 high at 66.
        drawListText(gListFontTxt, SDL_Rect{textX, top + 60 - F, textW, F}, label.c_str(), mTextColor,
                     ALIGN_LEFT_TOP, emphasis, mSearchStr.c_str(), pinyin.c_str(), altPinyin.c_str(),
                     altName.c_str());
        DrawString(gListFontSubtxt, SDL_Rect{textX, top + 90 - F2, textW, F2},
                   fitted(gListFontSubtxt, subLabel, textW).c_str(), gListColorSubtxt, ALIGN_LEFT_TOP, emphasis,
                   false);
    }

    if (item->isFavourite()) {
        OrvaniSurface *star = cursorRow ? mStarIcon2 : mStarIcon;
        OrvaniSurface *rowBg = cursorRow ? mFocusBg : mNormalBg;
        // The star ends 20 pixels inside the background's right edge, so a row without a
        // background shows no star.
        if (star && rowBg)
            renderAt(star, X + rowBg->getWidth() - star->getWidth() - 20, top + (H - star->getHeight()) / 2);
    }
}

void TextMenuDrawer::drawPreview()
{
    TextMenuItemProvider *item = itemAt(mCurrPos);
    // A folder is recognised by sharing the very icon_folder surface. The null check matters:
    // without it, an item with no icon would pass for a folder whenever icon_folder is null.
    const bool folder = item && icon_folder && item->getLabelIcon() == icon_folder;
    const char *frameName = folder ? "skin/ic-folder-580.png" : "skin/ic-game-580.png";
    // The frame lives in the same cache as the pictures and takes up one of its places, so it may
    // have to be loaded again.
    auto *frame = static_cast<OrvaniSurface *>(mPreviewCache.get(frameName));
    if (!frame) {
        frame = LoadOrvaniSurface(gThemePath, frameName);
        if (frame)
            mPreviewCache.put(frameName, frame);
    }
    renderAt(frame, kPreviewFrameX, kPreviewFrameY);

    const std::string path = getThemePath(item, mCurrPos);
    if (path.empty())
        return;
    auto *picture = static_cast<OrvaniSurface *>(mPreviewCache.get(path));
    if (!picture) {
        // Most games have no picture; trying the file again on every frame
        // while the cursor rests on one would cost a file lookup a frame.
        if (isKnownMissingImage("", path.c_str()))
            return;
        SDL_Surface *image = loadPictureFile(path.c_str());
        if (!image) {
            rememberMissingImage("", path.c_str());
            return;
        }
        // The starting size serves a picture that is exactly 390 x 570; for any other,
        // fitPreviewBox sets w and h.
        int w = kPreviewW, h = kPreviewH;
        if (image->w != kPreviewW || image->h != kPreviewH)
            fitPreviewBox(image->w, image->h, &w, &h);
        picture = listPictureFromImage(image, w, h);
        if (!picture)
            return;
        mPreviewCache.put(path, picture);
    }
    // Smaller pictures are centred in the box: one of 390 x 400 lands at x 873 and y 85 + 170 / 2
    // = 170.
    renderAt(picture, kPreviewX + (kPreviewW - picture->getWidth()) / 2,
             kPreviewY + (kPreviewH - picture->getHeight()) / 2);
}

void TextMenuDrawer::draw()
{
    const int n = getListNum();
    if (n < 1) {
        SDL_Rect box = mEmptyTextInList ? mListRect : SDL_Rect{0, 0, 1280, 720};
        DrawString(gListFontTxt, box, getLangStr(144), gListColorTxt, ALIGN_CENTER);
        return;
    }
    // Must come before the drawing: it brings mCurrPos back into the list and sets the page bounds
    // that the rows, the preview and the status bar number rely on.
    placePage(n);
    for (int row = mPageStart; row <= mPageEnd; ++row)
        drawRow(row, n);
    if (mShowPreview)
        drawPreview();
    if (mShowListNum)
        drawListNumAtStatBar(mCurrPos + 1, n);
}

// Draws a label with the part matching the search highlighted. The label is tried alone first,
// then with the alternative name in brackets, and that longer form is shown only if it matches:
// "Contra" found through the name "hunt" is drawn as "Contra(", "hunt" and ")". With no match the
// plain label is drawn.
void TextMenuDrawer::drawListText(TTF_Font *font, SDL_Rect rect, const char *text, SDL_Color color, int align,
                                  bool shadow, const char *search, const char *pinyin, const char *altPinyin,
                                  const char *altName)
{
    if (!text)
        return;
    if (!search || !*search) {
        DrawString(font, rect, text, color, align, shadow, false);
        return;
    }
    std::string shown = text;
    const char *start = nullptr;
    int length = 0;
    // A result of 0 means found; start then points into the text passed first and length counts
    // bytes from there.
    if (PinyinStrstr(shown.c_str(), pinyin ? pinyin : "", search, &start, &length) != 0) {
        std::string longer = shown + "(" + (altName ? altName : "") + ")";
        std::string longerPinyin = std::string(pinyin ? pinyin : "") + "(" + (altPinyin ? altPinyin : "") + ")";
        if (PinyinStrstr(longer.c_str(), longerPinyin.c_str(), search, &start, &length) != 0) {
            DrawString(font, rect, text, color, align, shadow, false);
            return;
        }
        // start points into longer, which must outlive the pieces below.
        size_t offset = static_cast<size_t>(start - longer.c_str());
        shown = longer;
        start = shown.c_str() + offset;
    }
    const size_t offset = static_cast<size_t>(start - shown.c_str());
    const std::string before = shown.substr(0, offset);
    const std::string match = shown.substr(offset, static_cast<size_t>(length));
    const std::string after = shown.substr(offset + static_cast<size_t>(length));

    int x = rect.x;
    // Pieces stand on the line's own top, or on its middle in a centred row.
    int pieceAlign = ALIGN_LEFT_TOP;
    if (align != ALIGN_LEFT_TOP) {
        // The whole line is measured first so that the pieces are centred together: 300 pixels of
        // text in a 400 wide box start 50 in. The shadow is off here because measuring skips only
        // the text itself, not its shadow copy.
        int width = DrawString(font, rect, shown.c_str(), color, ALIGN_LEFT_TOP, false, true);
        x += (rect.w - width) / 2;
        pieceAlign = ALIGN_LEFT_MIDDLE;
    }
    const struct {
        const std::string &text;
        SDL_Color color;
    } pieces[] = {{before, color}, {match, gHighlightColor}, {after, color}};
    for (const auto &piece : pieces) {
        if (piece.text.empty())
            continue;
        // Each piece starts where the one before ended, by the width DrawString returns.
        x += DrawString(font, SDL_Rect{x, rect.y, rect.w, rect.h}, piece.text.c_str(), piece.color, pieceAlign,
                        shadow, false);
    }
}
