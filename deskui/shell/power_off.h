#pragma once
// The menu's own power-off: the confirm dialog offered when the power key is
// held, and the progress dialog shown while the console powers off (ours, or
// keywatchd's, which announces itself with /tmp/poweroff_flag).
#include "deskui/shell/window.h"

constexpr int kPoweroffString = 86; // "Power off"

// Powers off unless keywatchd does already, then waits out the 60 s the
// console needs; clears sPoweroffdialogshow and returns 60.
int poweroff2(void *arg);
void poweroff2_cancel();
// The confirm dialog (not yet initialised or pushed).
OrvanisWindow *buildPoweroffDialog();
// Each frame: while /tmp/poweroff_flag exists, pushes the power-off progress
// dialog onto the stack once. True when it pushed one.
bool pushPoweroffProgressIfFlagged(WindowStack &stack);

// The wait of poweroff2 in milliseconds; tests shorten it.
extern unsigned gPoweroffWaitMs;
