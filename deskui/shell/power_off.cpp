#include "deskui/shell/power_off.h"

#include "common/child_process.h"
#include "common/logger.h"
#include "deskui/shell/actions.h"
#include "deskui/shell/dialog_window.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/progress_dialog.h"

#include <SDL2/SDL.h>
#include <atomic>
#include <unistd.h>

unsigned gPoweroffWaitMs = 60000;

namespace {
const char kPoweroffFlag[] = "/tmp/poweroff_flag";
// The flag file's progress dialog was pushed; set again only after the file
// has gone, so one power-off shows one dialog.
bool sFlagDialogPushed = false;
// The dialog's OK was chosen: from then on the power-off's progress holds
// the flag until poweroff2 ends.
std::atomic<bool> sPoweroffChosen{false};

class PoweroffConfirm : public PopupProgressAction {
public:
    using PopupProgressAction::PopupProgressAction;
    int dowork(void *arg) override
    {
        sPoweroffChosen = true;
        return PopupProgressAction::dowork(arg);
    }
};

// However the dialog goes (cancelled, closed by a storage event, freed with
// the stack), the power key offers it again, unless the power-off was chosen.
class PoweroffDialog : public DialogWindow {
public:
    using DialogWindow::DialogWindow;
    ~PoweroffDialog() override
    {
        if (!sPoweroffChosen)
            sPoweroffdialogshow = false;
    }
};
} // namespace

int poweroff2(void *)
{
    if (access(kPoweroffFlag, F_OK) != 0)
        runProgram({"poweroff"});
    SDL_Delay(gPoweroffWaitMs);
    sPoweroffdialogshow = false;
    sPoweroffChosen = false;
    return 60;
}

void poweroff2_cancel()
{
    sPoweroffdialogshow = false;
}

OrvanisWindow *buildPoweroffDialog()
{
    auto *work = new GeneralAction(poweroff2, nullptr);
    auto *confirm = new PoweroffConfirm(kPoweroffString, work, true);
    return new PoweroffDialog(kPoweroffString, kPoweroffString, false, confirm, poweroff2_cancel);
}

bool pushPoweroffProgressIfFlagged(WindowStack &stack)
{
    if (access(kPoweroffFlag, F_OK) != 0) {
        sFlagDialogPushed = false;
        return false;
    }
    if (sFlagDialogPushed)
        return false;
    sFlagDialogPushed = true;
    oprintf("poweroff flag found, show poweroff progress\n");
    // No init: without a snapshot it draws over the last frame.
    stack.push_back(new ProgressDialog(kPoweroffString, new GeneralAction(poweroff2, nullptr), true));
    sPoweroffdialogshow = true;
    return true;
}
