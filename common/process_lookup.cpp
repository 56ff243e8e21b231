/*
 * Walks the numbered folders of /proc, reads each process's command line into one buffer and
 * returns the first pid whose text holds the name with an accepted character after it. The calling
 * process is examined like the others, so a caller whose own command line holds the name can find
 * itself.
 */
#include "common/process_lookup.h"

#include "common/logger.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>

namespace {
constexpr size_t kCommandLineMax = 511;

// The command line of one process as text: only the program path, or with
// wholeCommandLine every argument joined by spaces. Empty when unreadable.
size_t readCommandLine(const char *pid, bool wholeCommandLine, char *text)
{
    char path[300];
    snprintf(path, sizeof path, "/proc/%s/cmdline", pid);
    text[0] = '\0';
    FILE *fp = fopen(path, "re");
    if (!fp)
        return 0;
    // Arguments are separated by NULs, and text past 511 bytes is left out, which keeps room for
    // the terminator.
    size_t n = fread(text, 1, kCommandLineMax, fp);
    fclose(fp);
    text[n] = '\0';
    // "sh", NUL, "cmd_to_run.sh", NUL becomes "sh cmd_to_run.sh".
    if (wholeCommandLine) {
        for (size_t i = 0; i < n; ++i)
            if (text[i] == '\0')
                text[i] = ' ';
        // The kernel ends the last argument with a NUL too.
        while (n > 0 && text[n - 1] == ' ')
            text[--n] = '\0';
        return n;
    }
    // Stops at the first NUL, the end of the program path, although the later arguments are still
    // in the buffer.
    return strlen(text);
}
} // namespace

int check_process_exist(const char *name, int verbose, int wholeCommandLine)
{
    size_t nameLength = strlen(name);
    DIR *proc = opendir("/proc");
    if (!proc) {
        oprintf("can not open /proc\n");
        return -1;
    }
    char text[kCommandLineMax + 1];
    while (struct dirent *entry = readdir(proc)) {
        if (!isdigit(static_cast<unsigned char>(entry->d_name[0])))
            continue;
        size_t length = readCommandLine(entry->d_name, wholeCommandLine != 0, text);
        if (length < nameLength)
            continue;
        const char *found = strstr(text, name);
        if (!found)
            continue;
        // Only the end is bounded: "daemon" is found in "/usr/bin/daemon" but not in "daemon2".
        char after = found[nameLength];
        if (verbose)
            oprintf("[check: %s] p=%s in %s, pnlen=%d, cmp %d, p[%d]=%d\n", name, found, text,
                    static_cast<int>(nameLength), strncmp(found, name, nameLength), static_cast<int>(nameLength),
                    after);
        if (after != '\0' && after != ' ')
            continue;
        // Taken before closedir, because the entry belongs to the directory stream.
        int pid = atoi(entry->d_name);
        closedir(proc);
        if (verbose)
            oprintf("[check: %s] pid %d\n", name, pid);
        return pid;
    }
    closedir(proc);
    if (verbose)
        oprintf("[check: %s] fail\n", name);
    return -1;
}
