/*
 * Maps a file name to a console number by comparing the text from its last point with a table of
 * suffixes, where the first match wins. Suffixes and numbers lie in two arrays joined by index, so
 * an entry added to one needs its partner at the same place in the other.
 */
#include "deskui/library/model/file_types.h"

#include <cstring>
#include <strings.h>

const char *const s_suffixes[29] = {
    ".smc", ".fig", ".sfc", ".gd3", ".gd7", ".dx2", ".bsx", ".swc", // SFC
    ".gen", ".md",  ".smd", ".32x",                                 // MD
    ".sms", ".rom", ".gg",  ".sg",                                  // MS
    ".nes", ".fds", ".unf", ".unif",                                // FC
    ".gba", ".agb", ".gbz",                                         // GBA
    ".pbp", ".iso", ".cue",                                         // PS
    ".gb",  ".gbc",                                                 // GB
    ".pce",                                                         // PCE
};

namespace {
// The console type of each entry of s_suffixes.
const int kSuffixTypes[29] = {8, 8, 8, 8, 8, 8, 8, 8, 10, 10, 10, 10, 12, 12, 12, 12, 7, 7, 7, 7,
                              11, 11, 11, 14, 14, 14, 9, 9, 13};
} // namespace

// The prefix has to include the point, since ext starts at it; name must not be null.
bool extensionBeginsWith(const char *name, const char *prefix)
{
    const char *ext = strrchr(name, '.');
    return ext && strncasecmp(ext, prefix, strlen(prefix)) == 0;
}

int getFileType(const char *name)
{
    if (!name)
        return -1;
    const char *ext = strrchr(name, '.');
    if (!ext)
        return -1;
    // Order matters: .gba is met before .gb and gives 11, while .gbc already matches .gb and gives
    // 9.
    for (size_t i = 0; i < sizeof kSuffixTypes / sizeof kSuffixTypes[0]; ++i)
        if (strncasecmp(ext, s_suffixes[i], strlen(s_suffixes[i])) == 0)
            return kSuffixTypes[i];
    return -1;
}
