#pragma once
// The server's own requests to itself (the suspend watcher, the widget):
// each opens a connection, sends one frame and closes it. Each returns the
// write's result, or -1 when the socket cannot be created or connected.

int setPlayMode(int mode);
int seek(int ms);
int noarg_cmd(const char *name);
