#include "osd_widget_run.h"
#include "osd_files.h"

#include "common/logger.h"

#include <SDL2/SDL.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {
// A widget program is a quick script (set a level, flip a switch); one that
// hangs is ended after this.
constexpr int kProgramLimitMs = 3000;

uint64_t nowMs() { return getSysUpTime() / 1000; }

// Joins the parts without looking at them; callers put the name through osd_widget_program_name_ok
// first, so that it stays inside the package folder.
std::string programPath(const OsdWidget *widget, const char *program)
{
    return std::string(widget->folder) + "/" + program;
}

// With ownGroup the program leads a process group of its own, so that ending
// it ends what it started too.
pid_t spawn(const std::string &path, const char *argument, bool ownGroup)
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

// Starts a package program without waiting for it; false when it could not.
bool runStart(WidgetRun *run, const OsdWidget *widget, const char *program, const char *argument)
{
    if (!osd_widget_program_name_ok(program)) {
        oprintf("widget %s: program name [%s] refused\n", widget->package, program ? program : "");
        return false;
    }
    pid_t pid = spawn(programPath(widget, program), argument, true);
    if (pid < 0)
        return false;
    run->pid = pid;
    run->startMs = nowMs();
    return true;
}

void runEnd(WidgetRun *run)
{
    kill(-run->pid, SIGKILL);
    kill(run->pid, SIGKILL);
    waitpid(run->pid, nullptr, 0);
    run->pid = 0;
}

// True once the run is over: ended by itself, or ended here for overrunning.
bool runOver(WidgetRun *run, const OsdWidget *widget, const char *program)
{
    if (run->pid <= 0)
        return true;
    if (waitpid(run->pid, nullptr, WNOHANG) == 0) {
        if (nowMs() - run->startMs < uint64_t(kProgramLimitMs))
            return false;
        oprintf("%s did not end within %d ms, stopped\n", programPath(widget, program).c_str(), kProgramLimitMs);
        runEnd(run);
        return true;
    }
    run->pid = 0;
    return true;
}

const char *pressArgument(int kind)
{
    switch (kind) {
    case PRESS_TOGGLE:
        return "toggle";
    case PRESS_SLIDER_DOWN:
        return "0";
    case PRESS_SLIDER_UP:
        return "1";
    default:
        return nullptr;
    }
}

// A toggle's switch and a slider's step down may take a moment after their
// program returns; a static widget's value is not read after its run.
void pressEnded(OsdWidget *widget)
{
    int kind = widget->pressKind;
    if (kind == PRESS_STATIC || !widget->status[0]) {
        widget->pressKind = PRESS_NONE;
        return;
    }
    widget->pressReadAtMs = nowMs() + (kind == PRESS_SLIDER_UP ? 0 : 100);
}

void pressStart(OsdWidget *widget, int kind)
{
    widget->pressKind = kind;
    widget->pressReadAtMs = 0;
    // A run that could not start is followed by the read all the same.
    if (!runStart(&widget->pressRun, widget, widget->launch, pressArgument(kind)))
        pressEnded(widget);
}

void pollPress(OsdWidget *widget)
{
    if (widget->pressRun.pid > 0) {
        if (!runOver(&widget->pressRun, widget, widget->launch))
            return;
        pressEnded(widget);
    }
    if (widget->pressReadAtMs) {
        if (nowMs() < widget->pressReadAtMs)
            return;
        widget->pressReadAtMs = 0;
        osd_widget_read_value(widget);
        if (widget->pressKind == PRESS_TOGGLE)
            oprintf("get value:%s, %s\n", widget->value, widget->status);
    }
    widget->pressKind = PRESS_NONE;
    if (widget->pressNext && widget->updateRun.pid <= 0) {
        int next = widget->pressNext;
        widget->pressNext = PRESS_NONE;
        pressStart(widget, next);
    }
}

void pollUpdate(OsdWidget *widget)
{
    if (widget->updateRun.pid <= 0 || !runOver(&widget->updateRun, widget, widget->update))
        return;
    osd_widget_read_value(widget);
}

void unmapCanvas(OsdWidget *widget)
{
    // The surface goes first because its pixels are the mapping itself; SDL does not free pixel
    // memory it was handed. Clearing the pointers makes a second call harmless.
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
    // 0 stands for a depth that is not supported and is refused below.
    int bytesPerPixel = widget->canvasBpp == 16 ? 2 : widget->canvasBpp == 32 ? 4 : 0;
    // Counted in 64 bits, since large sides would overflow 32. At 32 bits per pixel, 640x400 needs
    // 1024000 bytes and fits the limit, while 640x480 needs 1228800 and is refused. Negative sides
    // turn into huge numbers here, but the check below tests their sign separately.
    uint64_t bytes = uint64_t(uint32_t(widget->canvasWidth)) * uint32_t(widget->canvasHeight) * bytesPerPixel;
    if (bytesPerPixel == 0 || widget->canvasWidth <= 0 || widget->canvasHeight <= 0 || bytes > kMaxCanvasBytes) {
        oprintf("virtual canvas %s of %dx%d at %d bits refused\n", widget->canvasv, widget->canvasWidth,
                widget->canvasHeight, widget->canvasBpp);
        return;
    }
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO; the S_ISREG test
    // then refuses it.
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
    // The mapping stays valid without the descriptor. Being shared, it shows what a program writes
    // to the file later with no new mapping.
    close(fd);
    if (map == MAP_FAILED) {
        oprintf("can not mmap %s\n", widget->canvasv);
        return;
    }
    widget->canvasMap = map;
    widget->canvasBytes = size_t(bytes);
    oprintf("virtual canvas=%p\n", map);
    // The surface uses the mapped bytes in place, so it may only be read: the mapping is PROT_READ
    // and drawing into it would fault. Rows follow each other without padding, so 320 pixels at 32
    // bits make a pitch of 1280.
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

void osd_widget_read_value(OsdWidget *widget)
{
    // Without a status path the value stays as it was.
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
        pid_t pid = spawn(path, nullptr, false);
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
    pollUpdate(widget);
    // One run at a time: a program slower than a second is not started again
    // beside itself, nor beside a key's run, which reads the value after it.
    if (widget->updateRun.pid > 0 || widget->pressKind != PRESS_NONE || widget->pressNext != PRESS_NONE)
        return;
    if (!runStart(&widget->updateRun, widget, widget->update, nullptr))
        osd_widget_read_value(widget);
}

void osd_widget_press(OsdWidget *widget, int kind)
{
    // One run at a time, in the order of the keys: a key that comes while the
    // last run or its read, or an update run, goes on waits for them (a newer
    // key replaces it).
    if (widget->pressKind != PRESS_NONE || widget->updateRun.pid > 0) {
        oprintf("widget %s: its program still runs, the key waits for it\n", widget->package);
        widget->pressNext = kind;
        return;
    }
    pressStart(widget, kind);
}

void osd_widget_poll_runs(OsdWidget *widget)
{
    pollUpdate(widget);
    pollPress(widget);
}

void osd_widget_stop_runs(OsdWidget *widget)
{
    if (widget->updateRun.pid > 0)
        runEnd(&widget->updateRun);
    if (widget->pressRun.pid > 0)
        runEnd(&widget->pressRun);
    widget->pressKind = widget->pressNext = PRESS_NONE;
    widget->pressReadAtMs = 0;
}

void osd_widget_send(OsdWidget *widget, const char *word)
{
    if (!widget || !widget->cmd[0])
        return;
    // Either no reader was there at the last open, or the reader left and the descriptor was
    // closed below.
    if (widget->cmdFd < 0)
        openCommandFifo(widget);
    ssize_t result = -1;
    if (widget->cmdFd >= 0) {
        // With a full pipe the write fails with EAGAIN: the word is dropped and the descriptor
        // kept. EPIPE is reported only while SIGPIPE does not take its default action, which ends
        // the process.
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
    // Programs started by osd_init_widget are not stopped here; only the canvas and the FIFO are
    // given back.
    unmapCanvas(widget);
    if (widget->cmdFd >= 0)
        close(widget->cmdFd);
    widget->cmdFd = -1;
}
