#include "widget_files.h"

#include "common/logger.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string folderOf(const char *path)
{
    std::string folder = path;
    size_t slash = folder.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : folder.substr(0, slash);
}

// The opened file is the one we meant: of the wanted kind, ours, and not a
// second name of some other file.
bool isOurFile(int fd, mode_t kind, const char *path)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || (st.st_mode & S_IFMT) != kind || st.st_uid != geteuid() || st.st_nlink != 1) {
        oprintf("%s is not a file of ours\n", path);
        return false;
    }
    return true;
}

int openCanvasFile(const char *path)
{
    int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 && !isOurFile(fd, S_IFREG, path)) {
        // Something else sits under the name; a fresh file takes its place.
        close(fd);
        if (unlink(path) != 0)
            return -1;
        fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    } else if (fd < 0 && errno == ELOOP && unlink(path) == 0) {
        fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    }
    return fd;
}
} // namespace

bool widget_folder_is_private(const char *path)
{
    std::string folder = folderOf(path);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        oprintf("widget folder %s is not a folder\n", folder.c_str());
        if (fd >= 0)
            close(fd);
        return false;
    }
    bool shared = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    bool ours = st.st_uid == geteuid();
    // Our own folder made with a loose mask (the menu also makes it) is
    // closed to others; one that belongs to someone else is not ours to use.
    if (ours && shared && fchmod(fd, st.st_mode & 0755) == 0) {
        oprintf("widget folder %s closed to others\n", folder.c_str());
        shared = false;
    }
    close(fd);
    if (!(ours || st.st_uid == 0) || shared) {
        oprintf("widget folder %s may be changed by others\n", folder.c_str());
        return false;
    }
    return true;
}

int widget_canvas_open(const char *path, size_t size, WidgetCanvas *canvas)
{
    *canvas = WidgetCanvas();
    if (!widget_folder_is_private(path))
        return -1;
    int fd = openCanvasFile(path);
    if (fd < 0) {
        oprintf("can not open %s\n", path);
        return -1;
    }
    // Grown or shrunk straight to its size: never emptied on the way, since
    // the overlay may still map the file of an earlier run.
    if (fchmod(fd, 0644) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
        oprintf("can not open %s\n", path);
        close(fd);
        return -1;
    }
    void *pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (pixels == MAP_FAILED) {
        oprintf("can not mmap %s\n", path);
        return -1;
    }
    memset(pixels, 0, size);
    // The overlay opens it read-only; make sure that works.
    int check = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (check < 0) {
        oprintf("can not reopen\n");
        munmap(pixels, size);
        return -1;
    }
    close(check);
    canvas->pixels = pixels;
    canvas->size = size;
    oprintf("mmap %s=%p\n", path, pixels);
    return 0;
}

void widget_canvas_close(WidgetCanvas *canvas)
{
    if (canvas->pixels)
        munmap(canvas->pixels, canvas->size);
    *canvas = WidgetCanvas();
}

int widget_fifo_open(const char *path, int *readFd, int *keepFd)
{
    *readFd = -1;
    *keepFd = -1;
    if (!widget_folder_is_private(path))
        return -1;
    struct stat st;
    if (lstat(path, &st) == 0 && (!S_ISFIFO(st.st_mode) || st.st_uid != geteuid()) && unlink(path) != 0) {
        oprintf("can not replace %s: %s\n", path, strerror(errno));
        return -1;
    }
    if (mkfifo(path, 0600) != 0 && errno != EEXIST) {
        oprintf("can not make fifo %s: %s\n", path, strerror(errno));
        return -1;
    }
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || !isOurFile(fd, S_IFIFO, path) || fchmod(fd, 0600) != 0) {
        oprintf("can not open fifo %s\n", path);
        if (fd >= 0)
            close(fd);
        return -1;
    }
    int keep = open(path, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (keep < 0) {
        oprintf("can not open fifo %s for writing\n", path);
        close(fd);
        return -1;
    }
    *readFd = fd;
    *keepFd = keep;
    return 0;
}
