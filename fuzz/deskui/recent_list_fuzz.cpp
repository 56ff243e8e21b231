// The recently played file (/mnt/SDCARD/Roms/recentlist.json) as the
// catalogue load reads it, saved as the launchers save it and read again:
// the same entries in the same order, and saving those gives the same text.
// The file is read and written in memory: the save's own rename and flush
// of the file systems are no part of the format (the kill tests hold them).
#include "fuzz_check.h"

#include "deskui/library/model/recent_list.h"

#include <cstdint>
#include <cstdio>

namespace {
void readText(const std::string &text)
{
    gRecentList.clear();
    // fmemopen refuses a buffer of no bytes; an empty file reads as one NUL.
    FILE *fp = fmemopen(const_cast<char *>(text.data()), text.empty() ? 1 : text.size(), "r");
    fuzzExpect(fp != nullptr, "the text can be read as a file");
    readRecentList(fp);
    fclose(fp);
}

bool sameItems(const std::vector<RecentItem> &a, const std::vector<RecentItem> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].label != b[i].label || a[i].launch != b[i].launch || a[i].rompath != b[i].rompath ||
            a[i].imgpath != b[i].imgpath || a[i].type != b[i].type)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    readText(fuzzText(data, size));
    std::vector<RecentItem> first = gRecentList;
    fuzzExpect(first.size() <= kRecentListMax, "at most the list's bound is kept");
    std::string saved;
    fuzzExpect(recentListText(&saved), "the list is saved");
    readText(saved);
    fuzzExpect(sameItems(first, gRecentList), "the entries saved are read back, in order");
    std::string again;
    fuzzExpect(recentListText(&again) && again == saved, "saving what was read back gives the same text");
    gRecentList.clear();
    return 0;
}
