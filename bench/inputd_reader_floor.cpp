// The floor of the stick daemon's processor time: two threads, each blocking
// in poll on its serial port (a pseudo-terminal here) and reading what came,
// nothing else. bench/inputd_latency.py feeds it the same frames at the same
// moments as the daemon and reads both processor times over the same
// interval, so what the daemon costs beyond this is its own work per frame.
//
//     inputd_reader_floor PORT PORT
//
// Prints "ready" once both ports are open, then runs until it is ended.
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {
[[noreturn]] void readForever(int fd)
{
    char buffer[100];
    struct pollfd port = {fd, POLLIN, 0};
    for (;;) {
        if (poll(&port, 1, 10000) <= 0)
            continue;
        if (read(fd, buffer, 99) <= 0 && (port.revents & (POLLHUP | POLLERR | POLLNVAL)))
            pause();  // the far side went away: nothing more to read
    }
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: inputd_reader_floor PORT PORT\n");
        return 64;
    }
    int fds[2];
    for (int i = 0; i < 2; ++i) {
        fds[i] = open(argv[i + 1], O_RDONLY | O_NOCTTY);
        if (fds[i] < 0) {
            perror(argv[i + 1]);
            return 1;
        }
    }
    std::thread(readForever, fds[0]).detach();
    printf("ready\n");
    fflush(stdout);
    readForever(fds[1]);
}
