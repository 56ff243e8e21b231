/*
 * Decides from two partition entries and a scan of the card's top folder whether the card belongs
 * to another system; a missing partition or an unreadable folder gives false.
 */
#include "deskui/library/model/sdcard_layout.h"

#include "common/logger.h"

#include <dirent.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char *kSdcard = "/mnt/SDCARD";

bool isRegularFile(const char *folder, const struct dirent *entry)
{
    if (entry->d_type == DT_REG)
        return true;
    // Some file systems leave the type unknown, and only then is the entry looked up; lstat does
    // not follow links, so a symbolic link is no regular file on either path.
    if (entry->d_type != DT_UNKNOWN)
        return false;
    struct stat st;
    std::string path = std::string(folder) + "/" + entry->d_name;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
} // namespace

bool sdcardOfOtherPlatform()
{
    if (access("/sys/block/mmcblk0/mmcblk0p1", F_OK) != 0 || access("/sys/block/mmcblk0/mmcblk0p2", F_OK) != 0)
        return false;
    DIR *dir = opendir(kSdcard);
    if (!dir) {
        oprintf("fileExists open %s fail\n", kSdcard);
        return false;
    }
    bool found = false;
    while (struct dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.' || strncasecmp(entry->d_name, "KERNEL", 6) != 0)
            continue;
        // A matching folder does not end the search.
        if (isRegularFile(kSdcard, entry)) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}
