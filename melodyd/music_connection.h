#pragma once
// One client connection of the server, served on a thread of its own, and
// the bound on how many are served at once.

// Starts a detached thread serving the accepted socket, which it owns.
// 0 when started; -1 otherwise (the socket is closed).
int music_connection_start(int fd);

// Serves the requests of one connected socket until the peer goes away or
// sends a broken frame, on the calling thread; the socket stays open.
void music_connection_serve(int fd);

// How many connections (each a thread and a descriptor) are served at once,
// chosen from the process's descriptor limit.
int music_connection_limit();
// The connections being served.
int music_connection_count();
// For a new client while the server is full: closes the connection that has
// been idle longest, once it has been idle for a second. -1 when one was
// closed (or none can be), else the milliseconds until the idlest can go.
int music_connection_make_room();
// A descriptor that becomes readable whenever a connection ends; reading it
// clears it.
int music_connection_ended_fd();
void music_connection_clear_ended();
