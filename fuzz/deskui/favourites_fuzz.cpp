// The favourites file (/mnt/SDCARD/Roms/favourite2.json) as the Favorites tab
// reads it, rewritten as the menu rewrites it and read again: the same
// favourites in the same order, and the rewrite of that is the same text.
// This is the check that found a favourite lost to a line grown too long by
// its rewrite.
#include "fuzz_check.h"

#include "deskui/library/model/favourite_entries.h"

#include <cstdint>
#include <cstdio>

namespace {
std::vector<FavouriteEntry> readText(const std::string &text)
{
    FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    if (!fp)
        return {};
    std::vector<FavouriteEntry> entries = readFavourites(fp);
    fclose(fp);
    return entries;
}

bool sameEntries(const std::vector<FavouriteEntry> &a, const std::vector<FavouriteEntry> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const FavouriteEntry &x = a[i], &y = b[i];
        if (x.label != y.label || x.launch != y.launch || x.type != y.type || x.isGame != y.isGame ||
            x.rompath != y.rompath || x.imgpath != y.imgpath || x.hasSublabel != y.hasSublabel ||
            x.sublabel != y.sublabel)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<FavouriteEntry> first = readText(fuzzText(data, size));
    sortFavourites(first);
    std::string written = favouritesFileText(first);
    std::vector<FavouriteEntry> second = readText(written);
    fuzzExpect(second.size() == first.size(), "every favourite written is read back");
    sortFavourites(second);
    fuzzExpect(sameEntries(first, second), "the favourites read back are those written, in order");
    fuzzExpect(favouritesFileText(second) == written, "rewriting the favourites gives the same text");
    FILE *fp = fmemopen(const_cast<char *>(written.data()), written.size() ? written.size() : 1, "r");
    if (fp) {
        int next = nextFavouriteOrder(fp);
        fclose(fp);
        fuzzExpect(next >= 1, "a new favourite's order is positive");
    }
    return 0;
}
