/*
 * Resolves what one list row displays: literal text wins over a UI string id, and the picture path
 * comes from the row's action.
 */
#include "deskui/shell/text_menu_item.h"

#include "common/logger.h"
#include "deskui/shell/action.h"
#include "deskui/shell/action_picture.h"
#include "deskui/shell/lang.h"

TextMenuItem::TextMenuItem(const char *label, OrvaniSurface *labelIcon, Action *action, bool ownsAction)
    : theaction(action), mOwnsAction(ownsAction), mLabelIcon(labelIcon)
{
    if (label)
        mLabel = label;
    if (labelIcon)
        oprintf("%s labelicon = %p\n", mLabel.c_str(), static_cast<void *>(labelIcon));
}

TextMenuItem::~TextMenuItem()
{
    // An action that isn't owned is left alone, since whoever created it still uses or deletes it.
    if (mOwnsAction)
        delete theaction;
}

std::string TextMenuItem::getLabel()
{
    if (!mLabel.empty())
        return mLabel;
    return getLangStr(mLabelId);
}

std::string TextMenuItem::getSubLabel()
{
    if (!mHasSubLabel)
        return std::string();
    if (!mSubLabel.empty())
        return mSubLabel;
    return getLangStr(mSubLabelId);
}

std::string TextMenuItem::getThemePath()
{
    if (!theaction)
        return std::string();
    // An action of another class casts to null, and the row then reports the empty path that means
    // no picture.
    auto *picture = dynamic_cast<ActionPicture *>(theaction);
    if (!picture)
        return std::string();
    if (theaction->mWinType == 3 || theaction->mWinType == 47)
        return picture->appPicturePath();
    return picture->picturePath();
}
