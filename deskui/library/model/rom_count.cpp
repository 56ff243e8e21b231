/*
 * Walks a folder tree and counts the files a filter accepts, adding one for each sub-folder whose
 * own count is above zero. CountNumber records the start folder and passes one set of visited
 * folders down the whole recursion of CountNumberInternal. count_filter judges by name alone.
 */
#include "deskui/library/model/rom_count.h"
#include "deskui/library/model/file_types.h"

#include <cstring>
#include <dirent.h>
#include <set>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <utility>

namespace {
using FolderId = std::pair<dev_t, ino_t>;

int CountNumberInternal(const std::string &folder, CountFilter filter, std::set<FolderId> &visited)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    int count = 0;
    const int fd = dirfd(dir);
    while (struct dirent *entry = readdir(dir)) {
        // A regular file is one as the listing says; anything else (links
        // followed, as stat does) is described relative to the open folder.
        // The listing saves a stat per game.
        if (entry->d_type == DT_REG) {
            if (filter(entry->d_name, folder.c_str()))
                ++count;
            continue;
        }
        struct stat st;
        if (fstatat(fd, entry->d_name, &st, 0) != 0)
            continue;
        if (S_ISREG(st.st_mode)) {
            if (filter(entry->d_name, folder.c_str()))
                ++count;
        } else if (S_ISDIR(st.st_mode) && entry->d_name[0] != '.') {
            // Device and inode identify a folder whatever path or link led to it.
            if (!visited.insert({st.st_dev, st.st_ino}).second)
                continue;
            int below = CountNumberInternal(folder + "/" + entry->d_name, filter, visited);
            // With a.zip here and two games in one sub-folder, the result is 1 + 2 + 1 = 4.
            count += below;
            if (below > 0)
                ++count;
        }
    }
    closedir(dir);
    return count;
}
} // namespace

bool count_filter(const char *name, const char *)
{
    if (strncmp(name, "[BIOS]", 6) == 0)
        return false;
    if (getFileType(name) > 0)
        return true;
    // Must come before the ".zip" test, which would accept these archives.
    if (strncmp(name, "neogeo.zip", 10) == 0 || strncmp(name, "gngeo_data.zip", 14) == 0)
        return false;
    return extensionBeginsWith(name, ".zip");
}

int CountNumber(const char *folder, CountFilter filter)
{
    if (!folder || !filter)
        return 0;
    std::set<FolderId> visited;
    struct stat st;
    // Without this entry, a link back to the start folder would have it counted a second time.
    if (stat(folder, &st) == 0)
        visited.insert({st.st_dev, st.st_ino});
    return CountNumberInternal(folder, filter, visited);
}
