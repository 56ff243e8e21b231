#pragma once
// Building a cache table from a game-list XML: one row per listed game whose
// ROM file exists, with the names and pictures of the XML.
#include "deskui/library/model/emu_item.h"
#include "deskui/library/model/scan_progress.h"

#include <sqlite3.h>
#include <cstddef>
#include <string>
#include <vector>

// One game of a game list, its paths joined to the list's folder.
struct GameListEntry {
    std::string name;
    std::string rom;
    std::string image;
};

// The games of a game-list text in document order, those with a path of an
// accepted ROM extension and a name (an element without either is passed
// over with a log line); the paths are the list's folder, "/" and the text
// as written, the picture empty for a game without "image". -1 (and no
// games) for a text that does not parse or is nested deeper than a game
// list can be, else 0. Touches no file.
int parseGameList(const char *bytes, size_t length, const std::string &folder, std::vector<GameListEntry> *games);

// Recreates the emulator's table and fills it from the XML at xmlPath with
// the listed games whose ROM file exists and whose name is not empty.
// Without db nothing is written, but onAdded still counts the games.
// Returns the rows inserted.
int readFromXML(EmuItem *emu, const std::string &xmlPath, const std::string &cacheName, BuildCallback onAdded,
                sqlite3 *db);
