#pragma once
// List positions kept across a launch, keyed by ROM folder (with "/" and the
// sub-folder added for a sub-folder view).
#include <string>
#include <vector>

struct RomWinIdx {
    std::string key;
    int cursor = 0;
    int pageStart = 0;
    int pageEnd = 0;
};

extern std::vector<RomWinIdx> gRomIdxs;

// Sets the three values of every record of the key, or appends a record.
void add2SubWinIdx(const std::string &key, int cursor, int pageStart, int pageEnd);
