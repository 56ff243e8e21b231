/*
 * Checks type and size on the open descriptor, so the check and the read concern the same file
 * even if the path is replaced meanwhile. Both readers share one read loop and take no more than
 * the size that check found. Comparing two stat results shows whether a file changed.
 */
#include "common/whole_file.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Reads up to want bytes, fewer at the end of the file or on an error.
size_t readUpTo(int fd, char *buffer, size_t want)
{
    size_t got = 0;
    while (got < want) {
        ssize_t n = read(fd, buffer + got, want - got);
        // Only an interrupted read is tried again; other errors end the loop like the end of the
        // file.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    return got;
}

int openReadOnly(const char *path)
{
    return path && path[0] ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
}

bool regularOfAtMost(int fd, size_t maxBytes, size_t *size)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        errno = EINVAL;
        return false;
    }
    if (uintmax_t(st.st_size) > maxBytes) {
        errno = EFBIG;
        return false;
    }
    *size = size_t(st.st_size);
    return true;
}
} // namespace

int openRegularFile(const char *path, size_t maxBytes, size_t *size)
{
    int fd = openReadOnly(path);
    if (fd < 0)
        return -1;
    if (!regularOfAtMost(fd, maxBytes, size)) {
        // close may change errno, which tells the caller why the file was refused.
        const int why = errno;
        close(fd);
        errno = why;
        return -1;
    }
    return fd;
}

int fileToMem(const char *path, char *buffer, size_t capacity)
{
    if (!buffer || capacity == 0)
        return 0;
    size_t size = 0;
    int fd = openRegularFile(path, SIZE_MAX, &size);
    if (fd < 0)
        return 0;
    // One byte is kept for the terminator: a 40-byte file with capacity 16 gives 15 bytes and the
    // zero at buffer[15].
    size_t got = readUpTo(fd, buffer, size < capacity - 1 ? size : capacity - 1);
    buffer[got] = '\0';
    close(fd);
    return int(got);
}

WholeFile readWholeFile(const char *path, size_t maxBytes, std::string *bytes)
{
    int fd = openReadOnly(path);
    if (fd < 0)
        return WholeFile::Missing;
    size_t size = 0;
    if (!regularOfAtMost(fd, maxBytes, &size)) {
        close(fd);
        return WholeFile::Unreadable;
    }
    bytes->assign(size, '\0');
    // A file that shrank after the size check gives fewer bytes, so the string is cut to what was
    // read.
    bytes->resize(readUpTo(fd, &(*bytes)[0], size));
    close(fd);
    return WholeFile::Read;
}

bool sameFileVersion(const struct stat &a, const struct stat &b)
{
    // The inode number tells apart a file renamed over the path even when size and time match.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}
