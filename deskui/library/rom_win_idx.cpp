/*
 * Stores list positions by key in gRomIdxs: matching records are overwritten in place, and a
 * record is appended only when none matched.
 */
#include "deskui/library/rom_win_idx.h"

std::vector<RomWinIdx> gRomIdxs;

void add2SubWinIdx(const std::string &key, int cursor, int pageStart, int pageEnd)
{
    bool found = false;
    for (RomWinIdx &idx : gRomIdxs) {
        if (idx.key == key) {
            idx.cursor = cursor;
            idx.pageStart = pageStart;
            idx.pageEnd = pageEnd;
            found = true;
        }
    }
    if (!found)
        gRomIdxs.push_back({key, cursor, pageStart, pageEnd});
}
