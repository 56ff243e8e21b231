#include "deskui/settings/open_window_action.h"

#include "common/logger.h"

int (*gOpenListWindow)(int type, int titleId, void *data) = nullptr;

int OpenWindowAction::dowork(void *)
{
    oprintf("OpenWindowAction type %d title %d\n", mType, mTitleId);
    if (!gOpenListWindow)
        return -1;
    return gOpenListWindow(mType, mTitleId, mParam);
}

int UnavailableAction::dowork(void *)
{
    oprintf("%s is not part of this build\n", mWhat);
    return -1;
}
