/*
 * Creates the two ends of a local stream socket, one listening and one connected, both using the
 * address built by one shared function so that they agree on it. The caller owns the returned
 * descriptor; when a later step fails, it is closed here before -1 is returned.
 */
#include "music_socket.h"

#include "music_paths.h"

#include <cstddef>
#include <cstring>
#include <unistd.h>

namespace {
constexpr int kBacklog = 4;
}

void music_socket_address(struct sockaddr_un *address, socklen_t *length)
{
    // This clearing also supplies the leading NUL, since the name is copied in from the second
    // byte of sun_path.
    memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // An abstract name: no file, gone with the server; the NUL first marks it.
    memcpy(address->sun_path + 1, MUSIC_SOCKET_NAME, sizeof(MUSIC_SOCKET_NAME) - 1);
    *length = static_cast<socklen_t>(offsetof(struct sockaddr_un, sun_path) + 1 + sizeof(MUSIC_SOCKET_NAME) - 1);
}

int music_socket_listen()
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    struct sockaddr_un address;
    socklen_t length;
    music_socket_address(&address, &length);
    if (bind(fd, reinterpret_cast<struct sockaddr *>(&address), length) != 0 || listen(fd, kBacklog) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int music_socket_connect()
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    struct sockaddr_un address;
    socklen_t length;
    music_socket_address(&address, &length);
    if (connect(fd, reinterpret_cast<struct sockaddr *>(&address), length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}
