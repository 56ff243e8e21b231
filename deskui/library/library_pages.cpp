/*
 * Installs the launch loading screen as the launchers' hook and checks the hand-off code at build
 * time.
 */
#include "deskui/library/library_pages.h"

#include "deskui/library/loading_screen.h"
#include "deskui/library/model/launchers.h"
#include "deskui/shell/command_codes.h"

static_assert(kLaunchHandOff == CODE_LAUNCH, "a launcher's hand-off is the frame loop's launch code");

void registerLibraryPages()
{
    gLaunchLoadingScreen = drawLaunchLoadingScreen;
}
