#pragma once
// The server's abstract local socket "musicservice".
#include <sys/socket.h>
#include <sys/un.h>

// The socket's address; *length receives its size (15 bytes: the family, a
// NUL and the twelve bytes of the name, no terminator).
void music_socket_address(struct sockaddr_un *address, socklen_t *length);

// The listening socket, or -1.
int music_socket_listen();

// A connection to the server, or -1.
int music_socket_connect();
