#pragma once
// A card or USB disk mounted or removed: the windows above the tab window
// close, and the tab window (on the stack or kept off it) or, without one,
// the catalogue follows the storage.
#include "deskui/shell/window.h"

void handleStorageEvent(WindowStack &stack, int code);
