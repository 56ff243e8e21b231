/*
 * Sets up a text list's images, row height and texture caches, and runs the action of the row
 * under the cursor. The constructor loads the images from the current theme folder and remembers
 * that folder; refresh reloads them only once the folder has changed. Selecting goes through one
 * shared helper, which picks between the action's two calls.
 */
#include "deskui/shell/text_menu_drawer.h"

#include "common/logger.h"
#include "deskui/shell/action.h"
#include "deskui/shell/text.h"
#include "deskui/shell/theme.h"

namespace {
constexpr int kListAreaHeight = 580;
constexpr int kCacheCapacity = 100;
// A preview is 390 x 570 pixels, close to a megabyte as a texture: a small
// window of recent ones keeps scrolling back and forth smooth without a
// hundred of them piling up per list on a 1 GB console.
constexpr int kPreviewCacheCapacity = 24;
const char kStarImage[] = "skin/icon-star.png";

const char *currentThemePath()
{
    return gThemePath ? gThemePath : "../res/";
}
} // namespace

// Gaps lie only between rows: 6 rows with a gap of 4 give (580 - 20) / 6 = 93. No rows, or gaps
// that use up the area, give 0.
int TextMenuDrawer::rowHeightFor(int rows, int ySpace)
{
    if (rows <= 0)
        return 0;
    int height = ySpace != 0 ? (kListAreaHeight - (rows - 1) * ySpace) / rows : kListAreaHeight / rows;
    return height > 0 ? height : 0;
}

TextMenuDrawer::TextMenuDrawer(const char *focusBg, const char *normalBg, int rows, int ySpace)
    : mTextColor(gListColorTxt), mRowsPerPage(rows), mThemePath(currentThemePath()),
      mThumbCache(release_surface, kCacheCapacity), mPreviewCache(release_surface, kPreviewCacheCapacity)
{
    if (focusBg)
        mFocusBg = LoadOrvaniSurface(mThemePath.c_str(), focusBg);
    if (normalBg)
        mNormalBg = LoadOrvaniSurface(mThemePath.c_str(), normalBg);
    mStarIcon = LoadOrvaniSurface(mThemePath.c_str(), kStarImage);
    // Loaded a second time because the destructor and refresh delete both stars separately.
    mStarIcon2 = LoadOrvaniSurface(mThemePath.c_str(), kStarImage);
    mListRect = {0, 80, 1280, kListAreaHeight};
    mYSpaceInList = ySpace;
    mItemHeight = rowHeightFor(rows, ySpace);
    oprintf("mItemHeight = %d, mYSpaceInList = %d\n", mItemHeight, mYSpaceInList);
}

TextMenuDrawer::~TextMenuDrawer()
{
    delete mFocusBg;
    delete mNormalBg;
    delete mStarIcon;
    delete mStarIcon2;
    delete mRowIcon;
}

// Returns -1 when there is no item or action, and for any negative result; other results pass
// through unchanged.
int TextMenuDrawer::actOnCursorItem(bool second)
{
    TextMenuItemProvider *item = itemAt(mCurrPos);
    Action *action = item ? item->getAction() : nullptr;
    if (!action)
        return -1;
    oprintf("%s dowork %p\n", item->getLabel().c_str(), static_cast<void *>(item));
    int result = second ? action->dowork2(item) : action->dowork(item);
    return result < 0 ? -1 : result;
}

int TextMenuDrawer::select()
{
    return actOnCursorItem(false);
}

int TextMenuDrawer::xselect()
{
    oprintf("TextMenuDrawer::xselect\n");
    return actOnCursorItem(true);
}

void TextMenuDrawer::refresh()
{
    if (mThemePath == currentThemePath())
        return;
    mThemePath = currentThemePath();
    // A list built without a background stays without one after a theme change.
    if (mFocusBg) {
        delete mFocusBg;
        mFocusBg = LoadOrvaniSurface(mThemePath.c_str(), "skin/list-item-1line-sort-bg-f.png");
    }
    if (mNormalBg) {
        delete mNormalBg;
        mNormalBg = LoadOrvaniSurface(mThemePath.c_str(), "skin/list-item-1line-sort-bg-n.png");
    }
    delete mStarIcon;
    delete mStarIcon2;
    mStarIcon = LoadOrvaniSurface(mThemePath.c_str(), kStarImage);
    mStarIcon2 = LoadOrvaniSurface(mThemePath.c_str(), kStarImage);
}

std::string TextMenuDrawer::getThemePath(TextMenuItemProvider *item, int row)
{
    // The list's own image for the row wins over the item's; an empty result means no picture.
    if (const char *path = getImgByIndex(row))
        return path;
    if (item)
        return item->getThemePath();
    return std::string();
}
