#pragma once
// List positions kept across a launch (in /mnt/romwinidx.json), keyed by ROM folder (with "/" and the
// sub-folder added for a sub-folder view).
#include <string>
#include <vector>

#define LIST_POSITIONS_FILE "/mnt/romwinidx.json"

struct RomWinIdx {
    std::string key;
    int cursor = 0;
    int pageStart = 0;
    int pageEnd = 0;
};

extern std::vector<RomWinIdx> gRomIdxs;

// Sets the three values of every record of the key, or appends a record.
void add2SubWinIdx(const std::string &key, int cursor, int pageStart, int pageEnd);

// Writes every remembered list position (gRomIdxs) to the file.
int writeListPositions();
// Hands the valid records of the file to the position store: an absolute
// ROM folder without "." or ".." components, and a cursor and page that are
// not negative with the page in order. Returns how many were restored.
int readListPositions();
// The file's text for gRomIdxs, and the reading of such a text (-1 when it
// is no JSON), which the two above wrap.
std::string listPositionsText();
int readListPositionsText(const char *text);
