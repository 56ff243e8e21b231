#pragma once
// Finding the catalogue item behind a stored launch command or a game path.
// A match is always a whole word or folder: "/Roms/GB" never owns
// "/Roms/GBA/x.gba", and an item whose value is empty owns nothing.
#include "deskui/library/model/emu_item.h"

#include <string>

// True when text is launch, or launch followed by a blank (its arguments).
bool launchBegins(const char *text, const std::string &launch);
// True when path lies inside folder (folder, then "/" and more).
bool folderOwns(const std::string &folder, const char *path);

// The first emulator of the emulator list, then of the best-of list, whose
// launch command begins the stored launch; null when none.
EmuItem *findEmuByLaunch(const char *launch);
// The first emulator of the emulator list, then of the best-of list, whose
// ROM folder holds the path; null when none.
EmuItem *findEmuOwningPath(const char *path);
