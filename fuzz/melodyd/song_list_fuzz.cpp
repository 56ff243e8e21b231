// A song list file (music_recent.json, music_favorite.json,
// music_playlist.json) as melodyd loads it, written back and read again:
// the songs read the second time are the songs read the first time, so no
// save ever changes a list it did not mean to.
#include "fuzz_check.h"

#include "song_list.h"

#include <cstdint>

namespace {
bool sameSongs(const std::vector<MusicItem> &a, const std::vector<MusicItem> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].path != b[i].path || a[i].offset != b[i].offset ||
            a[i].length != b[i].length)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text = fuzzText(data, size);
    std::vector<MusicItem> first = song_list_from_text(text.c_str());
    for (const MusicItem &song : first)
        fuzzExpect(!song.path.empty() && song.path[0] == '/', "every song read has a full path");
    std::string written = song_list_to_text(first);
    std::vector<MusicItem> second = song_list_from_text(written.c_str());
    fuzzExpect(sameSongs(first, second), "a list written reads back as the same songs");
    fuzzExpect(song_list_to_text(second) == written, "writing the list again gives the same text");
    return 0;
}
