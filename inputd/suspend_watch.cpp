#include "suspend_watch.h"

#include <cstdio>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
constexpr uint32_t kFolderChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                    IN_MOVE_SELF | IN_ONLYDIR;
// The watch is gone with these; the flags are then looked at every frame.
constexpr uint32_t kWatchLost = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

bool lookAtFlags(const SuspendWatch *watch)
{
    return access(watch->suspendFlag, F_OK) != 0 || access(watch->stayAliveFlag, F_OK) == 0;
}

const char *baseName(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

bool namesAFlag(const SuspendWatch *watch, const struct inotify_event *event)
{
    return event->len > 0 &&
           (strcmp(event->name, baseName(watch->suspendFlag)) == 0 ||
            strcmp(event->name, baseName(watch->stayAliveFlag)) == 0);
}

void dropWatch(SuspendWatch *watch)
{
    if (watch->fd >= 0)
        close(watch->fd);
    watch->fd = -1;
}
} // namespace

void suspend_watch_open(SuspendWatch *watch, const char *folder, const char *suspendName, const char *stayAliveName)
{
    snprintf(watch->suspendFlag, sizeof watch->suspendFlag, "%s/%s", folder, suspendName);
    snprintf(watch->stayAliveFlag, sizeof watch->stayAliveFlag, "%s/%s", folder, stayAliveName);
    watch->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch->fd >= 0 && inotify_add_watch(watch->fd, folder, kFolderChanges) < 0)
        dropWatch(watch);
    // After the watch is in place: a change from here on is seen.
    watch->wanted = lookAtFlags(watch);
}

void suspend_watch_update(SuspendWatch *watch)
{
    if (watch->fd < 0)
        return;
    alignas(struct inotify_event) char buffer[4096];
    bool concerned = false, lost = false;
    ssize_t length;
    while ((length = read(watch->fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
            if (event->mask & IN_Q_OVERFLOW)
                concerned = true;
            else if (event->mask & kWatchLost)
                lost = true;
            else if (namesAFlag(watch, event))
                concerned = true;
            at += static_cast<ssize_t>(sizeof *event + event->len);
        }
    }
    if (lost)
        dropWatch(watch);
    if (concerned || lost)
        watch->wanted = lookAtFlags(watch);
}

bool suspend_watch_frames_wanted(SuspendWatch *watch)
{
    return watch->fd >= 0 ? watch->wanted : lookAtFlags(watch);
}

void suspend_watch_close(SuspendWatch *watch)
{
    dropWatch(watch);
}
