/*
 * Choosing a row logs the request, then either hands its type, title and parameter to openWindow
 * and returns that result, or just returns -1.
 */
#include "deskui/settings/open_window_action.h"

#include "common/logger.h"
#include "deskui/shell/window_registry.h"

int OpenWindowAction::dowork(void *)
{
    oprintf("OpenWindowAction type %d title %d\n", mType, mTitleId);
    WindowRequest request;
    request.type = mType;
    request.titleId = mTitleId;
    request.data = mParam;
    return openWindow(request);
}

int UnavailableAction::dowork(void *)
{
    oprintf("%s is not part of this build\n", mWhat);
    return -1;
}
