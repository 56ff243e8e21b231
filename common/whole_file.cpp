#include "common/whole_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int fileToMem(const char *path, char *buffer, size_t capacity)
{
    if (!path || !buffer || capacity == 0)
        return 0;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return 0;
    }
    size_t want = capacity - 1;
    if (st.st_size >= 0 && size_t(st.st_size) < want)
        want = size_t(st.st_size);
    size_t got = 0;
    while (got < want) {
        ssize_t n = read(fd, buffer + got, want - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    buffer[got] = '\0';
    close(fd);
    return int(got);
}
