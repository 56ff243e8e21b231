// The recently played file (/mnt/SDCARD/Roms/recentlist.json) as the
// catalogue load reads it, saved as the launchers save it and read again:
// the same entries in the same order.
#include "fuzz_check.h"

#include "deskui/library/model/recent_list.h"

#include <cstdint>

namespace {
const char kInput[] = "/tmp/fuzz-recentlist.json";
const char kSaved[] = "/tmp/fuzz-recentlist-saved.json";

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

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzRequireSandbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzWriteFile(kInput, data, size);
    gRecentList.clear();
    loadRecentList(kInput);
    std::vector<RecentItem> first = gRecentList;
    fuzzExpect(saveRecentList(kSaved) == 0, "the list is saved");
    gRecentList.clear();
    loadRecentList(kSaved);
    fuzzExpect(sameItems(first, gRecentList), "the entries saved are read back, in order");
    gRecentList.clear();
    return 0;
}
