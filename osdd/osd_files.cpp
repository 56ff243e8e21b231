/*
 * Wraps file and folder calls so that failures come back as plain results (false, a default or
 * empty text, a count of 0), and reads the clock. The routines share no state.
 */
#include "osd_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool fileExist(const char *path)
{
    // stat follows links, so a link to nothing counts as missing.
    struct stat st;
    return path && stat(path, &st) == 0;
}

void get_file_str_default(const char *path, char *destination, size_t capacity, const char *defaultText)
{
    if (!destination || capacity == 0)
        return;
    char text[513];
    size_t want = capacity - 1 < 512 ? capacity - 1 : 512;
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before fstat can
    // refuse it.
    int fd = path ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            close(fd);
        snprintf(destination, capacity, "%s", defaultText ? defaultText : "");
        return;
    }
    ssize_t n = read(fd, text, want);
    close(fd);
    if (n < 0)
        n = 0;
    // n is at most capacity - 1, so the terminator fits: capacity 16 reads up to 15 bytes and
    // copies up to 16.
    text[n] = '\0';
    memcpy(destination, text, size_t(n) + 1);
}

int listDirDirs(const char *folder, char (*names)[kDirNameSize], int capacity)
{
    if (!folder || !names || capacity <= 0)
        return 0;
    char path[256];
    // Cuts a line end left on the path: "/a/b\n" becomes "/a/b".
    size_t len = strcspn(folder, "\n\t\r");
    if (len > sizeof path - 1)
        len = sizeof path - 1;
    memcpy(path, folder, len);
    path[len] = '\0';
    DIR *dir = opendir(path);
    if (!dir)
        return 0;
    int count = 0;
    while (count < capacity) {
        struct dirent *entry = readdir(dir);
        if (!entry)
            break;
        if (entry->d_name[0] == '.')
            continue;
        bool isDir = entry->d_type == DT_DIR;
        // Some file systems give no type, and for a link the target decides, so both need a stat.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st;
            isDir = fstatat(dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (!isDir || strlen(entry->d_name) >= kDirNameSize)
            continue;
        snprintf(names[count], kDirNameSize, "%s", entry->d_name);
        ++count;
    }
    closedir(dir);
    return count;
}

uint64_t getSysUpTime()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // For example, 2 s and 500000 ns give 2000500.
    return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}
