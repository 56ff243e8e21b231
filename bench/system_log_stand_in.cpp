/*
 * Claims the log socket's path and leaves a detached thread draining it until the process ends.
 */
#include "bench/system_log_stand_in.h"

#include <cstdio>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

void startSystemLogStandIn()
{
    // Whatever already exists at the path is left alone.
    if (access("/dev/log", F_OK) == 0)
        return;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    snprintf(addr.sun_path, sizeof addr.sun_path, "/dev/log");
    if (fd < 0 || bind(fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr) != 0) {
        fprintf(stderr, "no stand-in system log: %m\n");
        return;
    }
    std::thread([fd] {
        char line[4096];
        // An empty datagram returns 0 and keeps the loop going.
        while (recv(fd, line, sizeof line, 0) >= 0) {
        }
    }).detach();
}
