/*
 * Checks that both card partitions exist, then scans the card's top directory for a regular file
 * whose name begins with KERNEL.
 */
#include "deskui/shell/sdcard_layout.h"

#include "common/logger.h"

#include <dirent.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

bool sdcardOfOtherPlatform()
{
    if (access("/sys/block/mmcblk0/mmcblk0p1", F_OK) != 0 || access("/sys/block/mmcblk0/mmcblk0p2", F_OK) != 0)
        return false;
    const char *top = "/mnt/SDCARD";
    DIR *dir = opendir(top);
    if (!dir) {
        oprintf("fileExists open %s fail\n", top);
        return false;
    }
    bool found = false;
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.' || strncasecmp(entry->d_name, "KERNEL", 6) != 0)
            continue;
        struct stat st;
        // stat follows links, so a link to a regular file counts, while a directory named kernel
        // does not and the scan goes on.
        if (stat((std::string(top) + "/" + entry->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}
