#pragma once
// The screen drawn while a game-list job runs on its own thread: the frame of
// the window that waits for it, then the scan animation until sScanning
// clears. The caller waits for the thread's end afterwards.
#include "deskui/library/scan_progress.h"

void draw_rom_browser_scanning_anim(ScanningData *sdata);
