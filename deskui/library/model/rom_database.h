#pragma once
// Keeping, building and counting the game-list cache databases.
//
// A database is never updated in place: it is built once (from the
// emulator's game-list XML, or by scanning its ROM folder when the XML gives
// no game) and used as it is until it is deleted.
#include "deskui/library/model/emu_item.h"
#include "deskui/library/model/letter_groups.h"
#include "deskui/library/model/scan_progress.h"

#include <string>
#include <vector>

// The database open step of one list: counts the rows of the view (or of a
// search), and builds the database when the view has none. Without a search
// text the database is created when missing; with one it is only read, and
// a missing or empty database gives 0. groups, when given, receives the
// view's letter groups. Returns the row count of the view or search, or,
// after a build, the rows the build added at the top level.
int CreateRomDatabase(EmuItem *emu, BuildCallback before, BuildCallback onAdded, const std::string &ppath,
                      const std::string &search, const std::string &language, std::vector<GroupItem> *groups);

// What the database open step hands to the list it prepares; the paged game
// list implements it.
class RomDatabaseList {
public:
    virtual ~RomDatabaseList() = default;
    virtual void setRowCount(int count) = 0;
    virtual std::vector<GroupItem> *letterGroups() = 0;
    // Opens the list's own connection on the built database.
    virtual int prepareDB(const char *dbPath, const char *tableName, const char *ppath) = 0;
};

struct PrepareRomBrowserData {
    RomDatabaseList *list = nullptr;
    EmuItem *emu = nullptr;
    int winType = 0;
    std::string ppath;  // the sub-folder shown; empty for the top level
    std::string search; // empty for the plain list
};

// Thread body ("rombrowser") of the open step; arg is a
// PrepareRomBrowserData. Clears sScanning at its end. Returns 0.
int prepare_rom_browser_menu_thread(void *arg);

// Sets romsnum of every emulator of the list from its database (0 without
// one); opens no database that does not exist. Returns 0.
int read_roms_num(EmuList &list);
// Thread body ("enableswapthread") of the game counts at start-up: flushes
// the file systems, counts gEmuList and gBestEmuList, clears sScanning.
int prepare_job(void *arg);

// Builds the database of every emulator of gEmuList that has none and whose
// ROM folder holds a countable game. Returns the games counted for them.
int CheckEmuDBs();
// Thread body ("rombrowser") of CheckEmuDBs; clears sScanning at its end.
int check_emu_dbs_thread(void *arg);
