/*
 * Searches the emulator list and then the best-of list, comparing either launch commands or ROM
 * folders, and returns the first match. The result points to an item the list owns, so it must not
 * be freed and lasts only as long as that item.
 */
#include "deskui/library/model/item_lookup.h"
#include "deskui/library/model/catalogue.h"

#include "common/logger.h"

#include <cstring>

bool launchBegins(const char *text, const std::string &launch)
{
    if (!text || launch.empty() || strncmp(text, launch.c_str(), launch.size()) != 0)
        return false;
    char next = text[launch.size()];
    return next == '\0' || next == ' ';
}

bool folderOwns(const std::string &folder, const char *path)
{
    // Equal prefixes prove that path has at least folder.size() characters, so the index below
    // reaches its NUL at most. Folder "/Roms/GB" needs a "/" at index 8; "/Roms/GB/" needs any
    // character at index 9.
    if (!path || folder.empty() || strncmp(path, folder.c_str(), folder.size()) != 0)
        return false;
    return folder.back() == '/' ? path[folder.size()] != '\0' : path[folder.size()] == '/';
}

namespace {
int findInList(const EmuList &list, const char *text, bool byFolder)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (byFolder ? folderOwns(list[i]->rompath, text) : launchBegins(text, list[i]->launch))
            return static_cast<int>(i);
    }
    return -1;
}
} // namespace

EmuItem *findEmuByLaunch(const char *launch)
{
    int i = findInList(gEmuList, launch, false);
    if (i >= 0)
        return gEmuList[i].get();
    i = findInList(gBestEmuList, launch, false);
    return i >= 0 ? gBestEmuList[i].get() : nullptr;
}

EmuItem *findEmuOwningPath(const char *path)
{
    int i = findInList(gEmuList, path, true);
    oprintf("find emu %s return %d\n", path ? path : "", i);
    if (i >= 0)
        return gEmuList[i].get();
    i = findInList(gBestEmuList, path, true);
    oprintf("find best %s return %d\n", path ? path : "", i);
    return i >= 0 ? gBestEmuList[i].get() : nullptr;
}
