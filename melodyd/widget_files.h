#pragma once
// The two files the widget shares with the overlay daemon: the canvas it
// draws into (the overlay maps it read-only) and the FIFO the overlay writes
// key words into. Both live in a folder only this daemon may change, so
// nobody can plant a link or a file of their own under their names.
#include <cstddef>

// True when the folder holding path is a real folder (not a link) owned by
// us or root that nobody else may write to; a folder of ours that others
// may write to is closed to them first. Logs why not.
bool widget_folder_is_private(const char *path);

struct WidgetCanvas {
    void *pixels = nullptr;
    size_t size = 0;
};

// Creates the canvas file (mode 0644) or takes the one an earlier run left,
// sizes it to size bytes without cutting it short first (the overlay may
// have it mapped: a shrunken file would fault there), zeroes it and maps it
// shared for reading and writing. 0, or -1 with a log line and no mapping.
int widget_canvas_open(const char *path, size_t size, WidgetCanvas *canvas);
void widget_canvas_close(WidgetCanvas *canvas);

// Makes path a FIFO of ours (mode 0600: the overlay runs as root) and
// opens its reading end without waiting for a writer, plus a writing end of
// our own so that the reader never sees a hang-up when the overlay closes.
// 0 with both handles set, or -1.
int widget_fifo_open(const char *path, int *readFd, int *keepFd);
