/*
 * Fills one end of a stream socket pair with the input before the caller reads from the other.
 */
#include "socket_bytes.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

int socketWithBytes(const unsigned char *data, size_t size, int *peer)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return -1;
    // Nothing reads fds[0] during the loop below, so the bytes wait in the send buffer.
    int buffer = 1 << 20;
    setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    size_t sent = 0;
    while (sent < size) {
        ssize_t n = write(fds[1], data + sent, size - sent);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    shutdown(fds[1], SHUT_WR);
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    *peer = fds[1];
    return fds[0];
}
