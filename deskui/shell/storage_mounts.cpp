#include "deskui/shell/storage_mounts.h"

#include <cstdio>
#include <cstring>

bool mountPointListed(const char *mountsPath, const char *mountPoint)
{
    FILE *fp = fopen(mountsPath, "r");
    if (!fp)
        return false;
    char line[4096];
    bool found = false;
    while (!found && fgets(line, sizeof line, fp)) {
        // "device mountpoint type options dump pass": a substring match
        // would take /mnt/SDCARD2 or /mnt/SDCARD/sub for the card itself.
        char *save = nullptr;
        char *device = strtok_r(line, " \t\n", &save);
        char *point = device ? strtok_r(nullptr, " \t\n", &save) : nullptr;
        found = point && strcmp(point, mountPoint) == 0;
    }
    fclose(fp);
    return found;
}

bool anyStorageMounted()
{
    return mountPointListed("/proc/mounts", "/mnt/SDCARD") || mountPointListed("/proc/mounts", "/mnt/exUDISK");
}
