#pragma once
// The screen drawn while a game-list job runs on its own thread: the frame of
// the window that waits for it, then the scan animation until sScanning
// clears. The caller waits for the thread's end afterwards.
#include "deskui/library/model/scan_progress.h"
#include "deskui/shell/status_bar.h"

// The library's busy flag and counters, for the framework's progress screen.
inline BusyCounters libraryBusyCounters()
{
    return {&sScanning, &sScanningCount, &sTotalCount};
}

void draw_rom_browser_scanning_anim(ScanningData *sdata);
