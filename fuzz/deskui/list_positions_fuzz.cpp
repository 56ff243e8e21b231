// The list positions file (/mnt/romwinidx.json) as the menu reads it at
// start, written back at the next launch and read again: the same positions,
// each one a list could have written, and writing those again gives the
// same text. The file is read and written as text: the atomic replacement
// of the file is the kill tests' part.
#include "fuzz_check.h"

#include "deskui/library/model/rom_win_idx.h"

#include <cstdint>

namespace {
bool samePositions(const std::vector<RomWinIdx> &a, const std::vector<RomWinIdx> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].cursor != b[i].cursor || a[i].pageStart != b[i].pageStart ||
            a[i].pageEnd != b[i].pageEnd)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    gRomIdxs.clear();
    readListPositionsText(fuzzText(data, size).c_str());
    std::vector<RomWinIdx> first = gRomIdxs;
    for (const RomWinIdx &idx : first) {
        fuzzExpect(!idx.key.empty() && idx.key[0] == '/', "a position belongs to a full folder path");
        fuzzExpect(idx.cursor >= 0 && idx.pageStart >= 0 && idx.pageStart <= idx.pageEnd,
                   "a position is one a list could have written");
    }
    std::string written = listPositionsText();
    gRomIdxs.clear();
    fuzzExpect(readListPositionsText(written.c_str()) == static_cast<int>(first.size()),
               "every position written is restored");
    fuzzExpect(samePositions(first, gRomIdxs), "the positions written are read back");
    fuzzExpect(listPositionsText() == written, "writing the positions again gives the same text");
    gRomIdxs.clear();
    return 0;
}
