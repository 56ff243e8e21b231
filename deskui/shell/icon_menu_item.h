#pragma once
#include "deskui/shell/orvani_surface.h"

#include <string>

// One cell of an icon grid or strip: its icons and cell backgrounds, an
// optional cover picture, the title (text or UI string id), what the cell
// stands for and what choosing it does.
struct IconMenuItem {
    OrvaniSurface *mFocusIcon = nullptr;     // owned
    OrvaniSurface *mFocusCellBg = nullptr;   // shared
    OrvaniSurface *mIdleCursorBg = nullptr;  // shared: the large strip's cursor cell without focus
    OrvaniSurface *mNormalIcon = nullptr;    // owned
    OrvaniSurface *mNormalCellBg = nullptr;  // shared
    OrvaniSurface *mCoverImage = nullptr;    // owned, loaded from mCoverPath
    std::string mTitle;
    int mTitleId = -1; // a UI string id, -1 when the title is text
    void *mData = nullptr;
    // The grid frees mData (a malloc'ed block) when it is deleted; false for
    // every cell the menu builds around a catalogue item.
    bool mOwnsData = false;
    int mKind = 0; // 3 app, 47 port, 0 home tab, else the window type to open
    std::string mBackground;
    std::string mThemeColour;
    std::string mLedEffect;
    std::string mCoverPath;
    std::string (*mSubLabelFn)(void *data) = nullptr;

    IconMenuItem(const char *title, std::string (*subLabelFn)(void *), const char *focusIconPath,
                 const char *normalIconPath, const char *coverPath, OrvaniSurface *focusCellBg,
                 OrvaniSurface *normalCellBg, OrvaniSurface *idleCursorBg, int kind, void *data, bool ownsData,
                 std::string background, std::string themeColour, std::string ledEffect);
    IconMenuItem(int titleId, std::string (*subLabelFn)(void *), const char *focusIconPath,
                 const char *normalIconPath, const char *coverPath, OrvaniSurface *focusCellBg,
                 OrvaniSurface *normalCellBg, OrvaniSurface *idleCursorBg, int kind, void *data, bool ownsData,
                 std::string background, std::string themeColour, std::string ledEffect);
    ~IconMenuItem();
    IconMenuItem(const IconMenuItem &) = delete;
    IconMenuItem &operator=(const IconMenuItem &) = delete;

    // The title text, or the UI string of mTitleId when the text is empty.
    std::string title() const;
    std::string subLabel() const { return mSubLabelFn ? mSubLabelFn(mData) : std::string(); }

private:
    void loadImages(const char *focusIconPath, const char *normalIconPath, const char *coverPath);
};
