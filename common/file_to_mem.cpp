#include "common/file_to_mem.h"

#include <cstdio>

int fileToMem(const char *path, char *buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    FILE *fp = fopen(path, "rbe");
    if (!fp)
        return 0;
    // Read to the end rather than to the size a seek reports: files under
    // /proc and /sys report none or a page.
    size_t n = fread(buffer, 1, static_cast<size_t>(capacity - 1), fp);
    buffer[n] = '\0';
    fclose(fp);
    return static_cast<int>(n);
}
