#pragma once
#include "deskui/shell/orvani_surface.h"

#include <string>

class Action;

// The content of one row of a text list.
class TextMenuItemProvider {
public:
    TextMenuItemProvider() = default;
    virtual ~TextMenuItemProvider() = default;
    TextMenuItemProvider(const TextMenuItemProvider &) = delete;
    TextMenuItemProvider &operator=(const TextMenuItemProvider &) = delete;

    virtual Action *getAction() = 0;
    virtual std::string getFileName() = 0;
    virtual std::string getPinyin() = 0;
    virtual std::string getOriginalPinyin() = 0;
    virtual std::string getLabel() = 0;
    virtual std::string getSubLabel() = 0;
    virtual OrvaniSurface *getLabelIcon() = 0;
    virtual bool isFavourite() = 0;
    // The row's picture (thumbnail and preview), or "".
    virtual std::string getThemePath() = 0;
};

// The ordinary row: a label (or a UI string id), an optional sub-label, an
// icon that belongs to someone else, and an action it owns when told so.
class TextMenuItem : public TextMenuItemProvider {
public:
    std::string mLabel;
    int mLabelId = -1; // used when the label is empty
    Action *theaction = nullptr;
    bool mOwnsAction = false;
    bool mFavourite = false;
    bool mRemoved = false; // dropped by the favourites list
    OrvaniSurface *mLabelIcon = nullptr;
    bool mHasSubLabel = false;
    std::string mSubLabel;
    int mSubLabelId = -1; // used when the sub-label text is empty
    std::string mPinyin;
    std::string mFileName;
    std::string mOriginalPinyin;

    TextMenuItem(const char *label, OrvaniSurface *labelIcon, Action *action, bool ownsAction);
    ~TextMenuItem() override;

    Action *getAction() override { return theaction; }
    std::string getFileName() override { return mFileName; }
    std::string getPinyin() override { return mPinyin; }
    std::string getOriginalPinyin() override { return mOriginalPinyin; }
    std::string getLabel() override;
    std::string getSubLabel() override;
    OrvaniSurface *getLabelIcon() override { return mLabelIcon; }
    bool isFavourite() override { return mFavourite; }
    std::string getThemePath() override;
};
