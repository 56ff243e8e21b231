#pragma once
// Building a cache table from a game-list XML: one row per listed game whose
// ROM file exists, with the names and pictures of the XML.
#include "deskui/library/model/emu_item.h"
#include "deskui/library/model/scan_progress.h"

#include <sqlite3.h>
#include <string>

// Recreates the emulator's table and fills it from the XML at xmlPath.
// Paths in the XML are relative to its folder; one that leaves the folder
// (an absolute path or a ".." step) is refused. Without db nothing is
// written, but onAdded still counts the games. Returns the rows inserted.
int readFromXML(EmuItem *emu, const std::string &xmlPath, const std::string &cacheName, BuildCallback onAdded,
                sqlite3 *db);

// True for a relative path that stays inside its folder.
bool staysInsideFolder(const char *relative);
