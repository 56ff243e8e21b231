/*
 * Passes a theme folder on once: deleting the file makes later calls return false until another is
 * written.
 */
#include "osd_theme.h"
#include "osd_files.h"

#include "common/whole_file.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

char s_theme[kThemeSize];

bool osd_theme_take(char *folder, size_t capacity)
{
    if (!fileExist(THEME_FILE))
        return false;
    char text[kThemeSize] = {};
    fileToMem(THEME_FILE, text, sizeof text);
    text[strcspn(text, "\r\n")] = '\0';
    snprintf(folder, capacity, "%s", text);
    unlink(THEME_FILE);
    return true;
}
