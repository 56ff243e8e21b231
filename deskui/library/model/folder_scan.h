#pragma once
// Building a cache table by scanning the ROM folder: every game file in the
// folder and in its sub-folders one level down, and a folder row for every
// sub-folder that gave a game.
#include "deskui/library/model/emu_item.h"
#include "deskui/library/model/scan_progress.h"

#include <sqlite3.h>
#include <string>

// Recreates the emulator's table and fills it in one transaction, the rows
// written in batches. Returns the rows added directly under the ROM folder
// (games and folder rows); 0 without db.
int readFromFS(EmuItem *emu, const std::string &cacheName, BuildCallback onAdded, sqlite3 *db);

// Whether a directory entry of a regular file is a game of the emulator.
// folder is where it lies (the ".cue" beside a ".bin" is looked for there).
bool isGameFile(const EmuItem &emu, const std::string &folder, const char *name);
// The name shown for a game file: cut to 127 bytes on a character boundary,
// then at its last point.
std::string gameDisplayName(const char *fileName);
// The game-name library's name of the game at romPath in the language, asked
// as the scan asks: with the file's shown name, without its extension; ""
// when the library has none. Lists of emulators with short names show it.
std::string libraryGameName(const std::string &language, const std::string &romPath);
// The picture of a game: the first existing of <imgpath>/<disp> with ".png",
// ".jpg", ".PNG", ".JPG", else the ".png" form; empty without a picture
// folder. A scan asks its PictureFolder (picture_folder.h) instead, which
// lists the folder once.
std::string gamePicturePath(const std::string &imgpath, const std::string &disp);
