/*
 * Keeps the shared counters of a library build, updated through atomics.
 */
#include "deskui/library/model/scan_progress.h"
#include "deskui/library/model/emu_item.h"
#include "deskui/library/model/rom_count.h"

BusyFlag sScanning{false};
std::atomic<int> sScanningCount{0};
std::atomic<int> sTotalCount{0};

void before_db_created(EmuItem *emu)
{
    int expected = 0;
    if (sTotalCount.load() != 0 || !emu)
        return;
    // Stores the count only if the total is still zero after counting, so a value set meanwhile
    // stands.
    sTotalCount.compare_exchange_strong(expected, CountNumber(emu->rompath.c_str(), count_filter));
}

void on_item_added_to_db(EmuItem *)
{
    sScanningCount.fetch_add(1);
}
