/*
 * Walks the numeric entries of /proc, compares each process's first command-line word with a name
 * and signals the matches. Only a kill that succeeded is counted, so 0 may also mean that the
 * signal was not permitted or that /proc could not be opened.
 */
#include "deskui/network/model/process_signals.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace {
// The program path of a process (its first command-line word).
bool programPath(const char *pid, char *text, size_t size)
{
    char path[300];
    snprintf(path, sizeof path, "/proc/%s/cmdline", pid);
    FILE *fp = fopen(path, "re");
    if (!fp)
        return false;
    // The kernel separates the arguments with null bytes, so read as a C string the buffer ends
    // after the first one. Kernel threads have an empty command line and are skipped through n ==
    // 0.
    size_t n = fread(text, 1, size - 1, fp);
    fclose(fp);
    text[n] = '\0';
    return n > 0;
}

bool namesProgram(const char *program, const char *name)
{
    size_t length = strlen(name);
    // The search goes on after a rejected hit: in "/opt/hostapd-2/hostapd" the first "hostapd" is
    // followed by "-", the second by the end.
    for (const char *found = strstr(program, name); found; found = strstr(found + 1, name)) {
        char after = found[length];
        if (after == '\0' || after == ' ')
            return true;
    }
    return false;
}
} // namespace

int signalProcessesNamed(const char *name, int sig)
{
    DIR *proc = opendir("/proc");
    if (!proc)
        return 0;
    int self = getpid();
    int count = 0;
    char program[512];
    while (struct dirent *entry = readdir(proc)) {
        if (!isdigit(static_cast<unsigned char>(entry->d_name[0])))
            continue;
        int pid = atoi(entry->d_name);
        if (pid == self || !programPath(entry->d_name, program, sizeof program))
            continue;
        if (namesProgram(program, name) && kill(pid, sig) == 0)
            ++count;
    }
    closedir(proc);
    return count;
}
