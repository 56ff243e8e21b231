#pragma once
// Whether a frame is taken: not while the device is suspended (the suspend
// flag exists), unless it is kept awake (the stay-alive flag exists). Each
// reader keeps a watch on the flags' folder and waits on it beside its port,
// so the flags are looked at when one of them changed, not at every frame;
// a change seen together with a frame counts for that frame. Without a watch
// (none could be made, or the folder went) the flags are looked at every
// frame.
#include <climits>

struct SuspendWatch {
    int fd;            // the watch's descriptor, -1 for none
    bool wanted;       // frames are taken, as of the last change seen
    char suspendFlag[PATH_MAX];
    char stayAliveFlag[PATH_MAX];
};

// Both flags are in the one folder.
void suspend_watch_open(SuspendWatch *watch, const char *folder, const char *suspendName, const char *stayAliveName);
// After its descriptor was readable, or whenever the flags may have changed
// unseen: takes the changes and looks at the flags when they concern them.
void suspend_watch_update(SuspendWatch *watch);
bool suspend_watch_frames_wanted(SuspendWatch *watch);
void suspend_watch_close(SuspendWatch *watch);
