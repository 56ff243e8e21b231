#pragma once
// The catalogue: every emulator, app and port of the fixed roots, read into
// four lists. Only the user-interface thread loads or clears them; other
// threads read them only while that thread waits for them. Every pointer to
// an item is invalid after clearEmusApps.
#include "deskui/library/model/emu_item.h"

#include <atomic>
#include <cjson/cJSON.h>

extern EmuList gEmuList;     // the Games tab
extern EmuList gBestEmuList; // the Bests tab
extern AppList gAppList;
extern AppList gPortList;

// Reads the recently played list and then every root, in their fixed order.
// Start-up calls it before the game counts are read (prepare_job), and the
// storage events call it again after clearEmusApps.
void loadEmusApps();
// Empties the recently played list and the four lists.
void clearEmusApps();

using EmuHandler = void (*)(EmuList &list, const char *root, const char *folder, cJSON *object);
using AppHandler = void (*)(AppList &list, const char *root, const char *folder, cJSON *object);

// Calls the handler for every folder of root with a config.json that parses.
// Returns 0.
int loadListFromDir(EmuList &list, const char *root, EmuHandler handler);
int loadListFromDir(AppList &list, const char *root, AppHandler handler);
// loadShowConf(root) and the walk with handleAppItemList: the store calls it
// after installing or removing an app.
int loadAppListFromDir(AppList &list, const char *root);

// Reads the apps of every app root again (after the store installed or
// removed one). The items of the list before are kept alive until
// releaseRetiredApps, so a page still holding them (the Apps tab under the
// store's windows) is never left with freed items; gAppListChanged tells it
// to rebuild. User-interface thread, or a worker while that thread waits.
void reloadAppList();
extern std::atomic<bool> gAppListChanged;
// Frees the items reloadAppList replaced; called once nothing holds them.
void releaseRetiredApps();

// Add at most one item built from a parsed config.json to the list.
void handleEmuItemList(EmuList &list, const char *root, const char *folder, cJSON *object);
void handleAppItemList(AppList &list, const char *root, const char *folder, cJSON *object);

// The index of the first app whose launch command begins the text (as a
// whole word: launchBegins), or -1.
int findAppIdx(const AppList &list, const char *text);
