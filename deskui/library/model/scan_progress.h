#pragma once
// The busy flag and the counters of long library jobs. A job's thread sets
// the counters and clears sScanning as its very last act; the
// user-interface thread draws a progress screen while sScanning is set and
// then waits for the thread's end.
#include "common/busy_flag.h"

#include <atomic>
#include <string>

struct EmuItem;

extern BusyFlag sScanning;
extern std::atomic<int> sScanningCount; // games handled so far
extern std::atomic<int> sTotalCount;    // games expected, 0 while unknown

// What the scanning screen shows.
struct ScanningData {
    int type = 0;           // the window type whose status bar is drawn
    bool withCount = false; // the count instead of the text
    const char *title = nullptr;
    std::string background;
    std::string themecolor;
    std::string effectsh;
};

// Progress callbacks of a database build. Sets sTotalCount to the quick
// count of the ROM folder unless another build already set it.
void before_db_created(EmuItem *emu);
// One game handled.
void on_item_added_to_db(EmuItem *emu);

using BuildCallback = void (*)(EmuItem *emu);
