#pragma once
// Launching: each launcher writes the whole command line of the chosen app,
// port or game to the hand-off file, sets the button layout for it, records
// it in the recently played list and returns 62 (leave to launch). A launch
// that cannot hand a line over returns -1 and the menu stays.
//
// Every value that comes from a file, the user or a peer enters the line as
// one double-quoted shell word (shell_word.h).
#include "deskui/library/model/emu_item.h"

#include <string>

// Kinds of what is launched (the recently played list keeps them).
constexpr int kKindApp = 3;
constexpr int kKindPort = 47;
constexpr int kKindEmuGame = 23;

// What a launcher returns after a hand-off: the frame loop's "leave to
// launch" code.
constexpr int kLaunchHandOff = 62;

// Draws the frame a built-in core launch leaves on the screen while the core
// starts; the library's windows install it, and unset nothing is drawn.
extern void (*gLaunchLoadingScreen)(const std::string &background, const std::string &themecolor,
                                    const std::string &effectsh);

// An app (kind 3) or a port (kind 47): runs its launch program in its own
// folder. -1 when the launch path has no "/".
int loadapp_internal(const AppItem *app, int kind);

// A game with an emulator of the catalogue. hostAddress (null or empty for
// none) joins that netplay host; launchIndex picks an entry of the
// emulator's launchlist, -1 (or any index outside it) its own launch.
int emu_loadrom_internal(const char *label, const EmuItem *emu, const char *romPath, const char *imgPath, int kind,
                         const char *hostAddress, int launchIndex);

// The system image has a core for the built-in console kind.
bool builtinCoreExists(int kind);

// A game of a built-in core (kinds 5 arcade, 6 NEOGEO, 7 FC); the last three
// texts are the loading screen's background. Kinds without a core (8 to
// 15) and NEOGEO files without ".zip" in their name have nothing to run and
// return -1.
int defemu_loadrom_internal(const char *label, const char *romPath, const char *imgPath, int kind,
                            const char *hostAddress, const std::string &background, const std::string &themecolor,
                            const std::string &effectsh);
