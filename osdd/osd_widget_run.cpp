#include "osd_widget_run.h"
#include "osd_files.h"

#include "common/logger.h"

#include <SDL2/SDL.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {
// A widget program is a quick script (set a level, flip a switch); one that
// hangs must not freeze the quick menu for longer than this.
constexpr int kProgramLimitMs = 3000;

std::string programPath(const OsdWidget *widget, const char *program)
{
    return std::string(widget->folder) + "/" + program;
}

// With ownGroup the program leads a process group of its own, so that ending
// it ends what it started too.
pid_t spawn(const std::string &path, const char *argument, bool ownGroup = false)
{
    char *argv[] = {const_cast<char *>(path.c_str()), const_cast<char *>(argument), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = -1;
    int failed = posix_spawn(&pid, path.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        oprintf("cannot run %s: %s\n", path.c_str(), strerror(failed));
        return -1;
    }
    return pid;
}

void endUpdate(OsdWidget *widget)
{
    kill(-widget->updatePid, SIGKILL);
    kill(widget->updatePid, SIGKILL);
    waitpid(widget->updatePid, nullptr, 0);
    widget->updatePid = 0;
}

// Waits for the child at most limit ms: on a pidfd where the kernel has
// them, else in short steps.
bool waitChild(pid_t pid, int limitMs, int *status)
{
    int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        struct pollfd p = {pidfd, POLLIN, 0};
        int ready;
        do
            ready = poll(&p, 1, limitMs);
        while (ready < 0 && errno == EINTR);
        close(pidfd);
        if (ready == 0)
            return false;
        return waitpid(pid, status, 0) == pid;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void unmapCanvas(OsdWidget *widget)
{
    if (widget->canvas)
        SDL_FreeSurface(widget->canvas);
    widget->canvas = nullptr;
    if (widget->canvasMap)
        munmap(widget->canvasMap, widget->canvasBytes);
    widget->canvasMap = nullptr;
    widget->canvasBytes = 0;
}

void mapCanvas(OsdWidget *widget)
{
    int bytesPerPixel = widget->canvasBpp == 16 ? 2 : widget->canvasBpp == 32 ? 4 : 0;
    uint64_t bytes = uint64_t(uint32_t(widget->canvasWidth)) * uint32_t(widget->canvasHeight) * bytesPerPixel;
    if (bytesPerPixel == 0 || widget->canvasWidth <= 0 || widget->canvasHeight <= 0 || bytes > kMaxCanvasBytes) {
        oprintf("virtual canvas %s of %dx%d at %d bits refused\n", widget->canvasv, widget->canvasWidth,
                widget->canvasHeight, widget->canvasBpp);
        return;
    }
    int fd = open(widget->canvasv, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        oprintf("can not open virtual canvas:%s\n", widget->canvasv);
        return;
    }
    // Mapping past the file's end would crash the daemon on the first read.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) < bytes) {
        oprintf("virtual canvas %s holds fewer than %llu bytes\n", widget->canvasv, (unsigned long long)bytes);
        close(fd);
        return;
    }
    void *map = mmap(nullptr, size_t(bytes), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) {
        oprintf("can not mmap %s\n", widget->canvasv);
        return;
    }
    widget->canvasMap = map;
    widget->canvasBytes = size_t(bytes);
    oprintf("virtual canvas=%p\n", map);
    widget->canvas = SDL_CreateRGBSurfaceWithFormatFrom(map, widget->canvasWidth, widget->canvasHeight,
                                                        widget->canvasBpp, widget->canvasWidth * bytesPerPixel,
                                                        bytesPerPixel == 4 ? SDL_PIXELFORMAT_ARGB8888
                                                                           : SDL_PIXELFORMAT_ARGB4444);
}

void openCommandFifo(OsdWidget *widget)
{
    // Without blocking: a FIFO nobody reads yet fails (ENXIO) instead of
    // stopping the daemon's start; the open is tried again at the next write.
    widget->cmdFd = open(widget->cmd, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (widget->cmdFd < 0)
        oprintf("can not open cmd:%s\n", widget->cmd);
}
} // namespace

int osd_widget_run(const OsdWidget *widget, const char *program, const char *argument)
{
    if (!osd_widget_program_name_ok(program)) {
        oprintf("widget %s: program name [%s] refused\n", widget->package, program ? program : "");
        return -1;
    }
    std::string path = programPath(widget, program);
    pid_t pid = spawn(path, argument);
    if (pid < 0)
        return -1;
    int status = 0;
    if (!waitChild(pid, kProgramLimitMs, &status)) {
        oprintf("%s did not end within %d ms, stopped\n", path.c_str(), kProgramLimitMs);
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

void osd_widget_read_value(OsdWidget *widget)
{
    if (widget->status[0])
        get_file_str_default(widget->status, widget->value, sizeof widget->value, "");
}

void osd_init_widget(OsdWidget *widget)
{
    if (!widget->placed)
        return;
    if (widget->launch[0] && osd_widget_program_name_ok(widget->launch)) {
        std::string path = programPath(widget, widget->launch);
        chmod(path.c_str(), 0755);
        oprintf("launch:%s\n", path.c_str());
        // It may stay running (a widget's helper); a thread of its own reaps it.
        pid_t pid = spawn(path, nullptr);
        if (pid > 0)
            std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    } else if (widget->launch[0]) {
        oprintf("widget %s: program name [%s] refused\n", widget->package, widget->launch);
    }
    oprintf("init %s canvas : %d\n", widget->folder, widget->type);
    if (widget->type != WIDGET_APP)
        return;
    if (widget->canvasv[0])
        mapCanvas(widget);
    if (widget->cmd[0])
        openCommandFifo(widget);
}

void osd_update_widget(OsdWidget *widget)
{
    if (!widget->placed)
        return;
    if (!widget->update[0]) {
        osd_widget_read_value(widget);
        return;
    }
    osd_widget_poll_update(widget);
    // One run at a time: a program slower than a second is not started again
    // beside itself.
    if (widget->updatePid > 0)
        return;
    if (!osd_widget_program_name_ok(widget->update)) {
        oprintf("widget %s: program name [%s] refused\n", widget->package, widget->update);
        osd_widget_read_value(widget);
        return;
    }
    pid_t pid = spawn(programPath(widget, widget->update), nullptr, true);
    if (pid < 0) {
        osd_widget_read_value(widget);
        return;
    }
    widget->updatePid = pid;
    widget->updateStartMs = getSysUpTime() / 1000;
}

void osd_widget_poll_update(OsdWidget *widget)
{
    if (widget->updatePid <= 0)
        return;
    int status = 0;
    pid_t ended = waitpid(widget->updatePid, &status, WNOHANG);
    if (ended == 0) {
        if (getSysUpTime() / 1000 - widget->updateStartMs < uint64_t(kProgramLimitMs))
            return;
        oprintf("%s did not end within %d ms, stopped\n", programPath(widget, widget->update).c_str(),
                kProgramLimitMs);
        endUpdate(widget);
    } else {
        widget->updatePid = 0;
    }
    osd_widget_read_value(widget);
}

void osd_widget_stop_update(OsdWidget *widget)
{
    if (widget->updatePid > 0)
        endUpdate(widget);
}

void osd_widget_send(OsdWidget *widget, const char *word)
{
    if (!widget || !widget->cmd[0])
        return;
    if (widget->cmdFd < 0)
        openCommandFifo(widget);
    ssize_t result = -1;
    if (widget->cmdFd >= 0) {
        result = write(widget->cmdFd, word, strlen(word));
        // The reader went away: open again next time.
        if (result < 0 && errno == EPIPE) {
            close(widget->cmdFd);
            widget->cmdFd = -1;
        }
    }
    oprintf("write cmd %s to %s (%d), return %d\n", word, widget->cmd, widget->cmdFd, int(result));
}

void osd_widget_release(OsdWidget *widget)
{
    unmapCanvas(widget);
    if (widget->cmdFd >= 0)
        close(widget->cmdFd);
    widget->cmdFd = -1;
}
