#include "deskui/shell/power_off.h"

#include "common/logger.h"
#include "deskui/shell/actions.h"
#include "deskui/shell/dialog_window.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/progress_dialog.h"
#include "deskui/shell/run_command.h"

#include <SDL2/SDL.h>
#include <unistd.h>

unsigned gPoweroffWaitMs = 60000;

namespace {
const char kPoweroffFlag[] = "/tmp/poweroff_flag";
// The flag file's progress dialog was pushed; set again only after the file
// has gone, so one power-off shows one dialog.
bool sFlagDialogPushed = false;
} // namespace

int poweroff2(void *)
{
    if (access(kPoweroffFlag, F_OK) != 0)
        runProgram({"poweroff"});
    SDL_Delay(gPoweroffWaitMs);
    sPoweroffdialogshow = false;
    return 60;
}

void poweroff2_cancel()
{
    sPoweroffdialogshow = false;
}

OrvanisWindow *buildPoweroffDialog()
{
    auto *work = new GeneralAction(poweroff2, nullptr);
    auto *confirm = new PopupProgressAction(kPoweroffString, work, true);
    return new DialogWindow(kPoweroffString, kPoweroffString, false, confirm, poweroff2_cancel);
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
