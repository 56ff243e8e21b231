/*
 * Builds one cell of an icon list, loading its pictures at construction and deleting them with the
 * cell. Both constructors share loadImages and differ only in where the title comes from: fixed
 * text or a string id that title() looks up when asked. The cell backgrounds and mData are merely
 * kept as pointers, so they must outlive the cell or be released by its list.
 */
#include "deskui/shell/icon_menu_item.h"

#include "common/logger.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/theme.h"

IconMenuItem::IconMenuItem(const char *title, std::string (*subLabelFn)(void *), const char *focusIconPath,
                           const char *normalIconPath, const char *coverPath, OrvaniSurface *focusCellBg,
                           OrvaniSurface *normalCellBg, OrvaniSurface *idleCursorBg, int kind, void *data,
                           bool ownsData, std::string background, std::string themeColour, std::string ledEffect)
    : mFocusCellBg(focusCellBg), mIdleCursorBg(idleCursorBg), mNormalCellBg(normalCellBg),
      mTitle(title ? title : ""), mData(data), mOwnsData(ownsData), mKind(kind),
      mBackground(std::move(background)), mThemeColour(std::move(themeColour)), mLedEffect(std::move(ledEffect)),
      mSubLabelFn(subLabelFn)
{
    loadImages(focusIconPath, normalIconPath, coverPath);
    // Either icon can be null after a failed load, so the sizes are read only when both exist.
    if (mFocusIcon && mNormalIcon)
        oprintf("%s focusicon %dx%d, nofocusicon %dx%d\n", mTitle.c_str(), mFocusIcon->getWidth(),
                mFocusIcon->getHeight(), mNormalIcon->getWidth(), mNormalIcon->getHeight());
}

// Leaves mTitle empty, which is what makes title() use the id.
IconMenuItem::IconMenuItem(int titleId, std::string (*subLabelFn)(void *), const char *focusIconPath,
                           const char *normalIconPath, const char *coverPath, OrvaniSurface *focusCellBg,
                           OrvaniSurface *normalCellBg, OrvaniSurface *idleCursorBg, int kind, void *data,
                           bool ownsData, std::string background, std::string themeColour, std::string ledEffect)
    : mFocusCellBg(focusCellBg), mIdleCursorBg(idleCursorBg), mNormalCellBg(normalCellBg), mTitleId(titleId),
      mData(data), mOwnsData(ownsData), mKind(kind), mBackground(std::move(background)),
      mThemeColour(std::move(themeColour)), mLedEffect(std::move(ledEffect)), mSubLabelFn(subLabelFn)
{
    loadImages(focusIconPath, normalIconPath, coverPath);
}

IconMenuItem::~IconMenuItem()
{
    // Only the pictures loaded by this cell are deleted. The backgrounds are shared with other
    // cells, and an owned mData is freed by IconMenu beforehand.
    delete mFocusIcon;
    delete mNormalIcon;
    delete mCoverImage;
}

void IconMenuItem::loadImages(const char *focusIconPath, const char *normalIconPath, const char *coverPath)
{
    const char *theme = gThemePath ? gThemePath : "../res/";
    mFocusIcon = LoadOrvaniSurface(theme, focusIconPath);
    mNormalIcon = LoadOrvaniSurface(theme, normalIconPath);
    // The cover is optional. Its path is kept even when loading fails, leaving mCoverImage null.
    if (coverPath) {
        mCoverPath = coverPath;
        mCoverImage = LoadOrvaniSurface(theme, coverPath);
    }
}

std::string IconMenuItem::title() const
{
    if (!mTitle.empty())
        return mTitle;
    return getLangStr(mTitleId);
}
