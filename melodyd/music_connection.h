#pragma once
// One client connection of the server, served on a thread of its own.

// Starts a detached thread serving the accepted socket, which it owns.
// 0 when started; -1 otherwise (the socket is closed).
int music_connection_start(int fd);

// Serves the requests of one connected socket until the peer goes away or
// sends a broken frame, on the calling thread; the socket stays open.
void music_connection_serve(int fd);
