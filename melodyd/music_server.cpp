#include "music_server.h"

#include "music_connection.h"
#include "music_paths.h"

#include "common/logger.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// How long the loop waits before it tries again when the system refused a
// connection for want of descriptors or memory; retrying at once would spin.
constexpr int kBackoffMs = 200;

sigset_t endSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

bool outOfResources(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOMEM || error == ENOBUFS;
}

struct AcceptState {
    int failures = 0;
    bool backingOff = false;
    // Full, room is being made: the listening socket is left alone until a
    // connection ends or the wait runs out, so a waiting client does not
    // wake the loop over and over.
    bool makingRoom = false;
    int roomWaitMs = -1;
};

// Waits for and accepts one connection. The socket, or -1 when a signal
// asks the server to end.
int acceptOne(int server, int signals, AcceptState &state)
{
    int ended = music_connection_ended_fd();
    int limit = music_connection_limit();
    for (;;) {
        bool watchServer = !state.backingOff && !state.makingRoom;
        int timeoutMs = state.backingOff ? kBackoffMs : state.makingRoom ? state.roomWaitMs : -1;
        struct pollfd fds[3] = {
            {watchServer ? server : -1, POLLIN, 0},
            {signals, POLLIN, 0},
            {ended, POLLIN, 0},
        };
        int rc = poll(fds, 3, timeoutMs);
        if (rc < 0) {
            if (errno != EINTR) {
                oprintf("melodyd: poll failed: %s\n", strerror(errno));
                return -1;
            }
            continue;
        }
        if (fds[1].revents & POLLIN) {
            struct signalfd_siginfo info;
            if (read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
                oprintf("melodyd: ending on signal %d\n", static_cast<int>(info.ssi_signo));
            return -1;
        }
        if (fds[2].revents & POLLIN) {
            music_connection_clear_ended();
            state.makingRoom = false;
        }
        if (rc == 0) {
            state.backingOff = false;
            state.makingRoom = false;
            continue;
        }
        if (!(fds[0].revents & POLLIN))
            continue;
        if (music_connection_count() >= limit) {
            state.makingRoom = true;
            state.roomWaitMs = music_connection_make_room();
            continue;
        }

        int fd = accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            if (state.failures > 1)
                oprintf("melodyd: accepting again after %d failures\n", state.failures);
            state.failures = 0;
            return fd;
        }
        int error = errno;
        // One line for a run of failures, not one every back-off.
        if (state.failures++ == 0)
            oprintf("melodyd: accept failed: %s\n", strerror(error));
        state.backingOff = outOfResources(error);
    }
}
} // namespace

void music_server_block_signals()
{
    sigset_t set = endSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void music_server_run(int server)
{
    sigset_t set = endSignals();
    int signals = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signals < 0)
        oprintf("melodyd: no signal descriptor: %s\n", strerror(errno));
    AcceptState state;
    // The flag is looked at after each connection, so the server ends with
    // the first connection after it appears.
    while (access(MUSIC_QUIT_FLAG, F_OK) != 0) {
        int fd = acceptOne(server, signals, state);
        if (fd < 0)
            break;
        music_connection_start(fd);
    }
    if (signals >= 0)
        close(signals);
}
