#include "deskui/shell/actions.h"

#include "common/logger.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/dialog_window.h"
#include "deskui/shell/progress_dialog.h"
#include "deskui/shell/window.h"

int GeneralAction::dowork(void *)
{
    if (!mFunction) {
        if (mTrace)
            oprintf("GeneralAction dowork dosth %p\n", static_cast<void *>(this));
        return -1;
    }
    if (mTrace)
        oprintf("GeneralAction dowork\n");
    return mFunction(mArg);
}

PopupDialogAction::~PopupDialogAction()
{
    delete mConfirm;
}

int PopupDialogAction::dowork(void *)
{
    // The dialog deletes the confirm action; the action does not run twice
    // from here, since a popup that offered it closes on the 63.
    auto *dialog = new DialogWindow(mTitleId, mMessage, mFlag, mConfirm, nullptr);
    mConfirm = nullptr;
    clearPopupList();
    gPopupList.push_back(dialog);
    return CODE_CLOSE;
}

PopupProgressAction::~PopupProgressAction()
{
    // Once handed to a dialog that owns it, the work is the dialog's.
    if (mOwns)
        delete mWork;
}

int PopupProgressAction::dowork(void *)
{
    auto *dialog = new ProgressDialog(mMessage, mWork, mOwns);
    if (mOwns)
        mWork = nullptr;
    dialog->takeSnapshot();
    clearPopupList();
    gPopupList.push_back(dialog);
    return CODE_CLOSE;
}
