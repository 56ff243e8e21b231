#include "music_connection.h"

#include "music_commands.h"
#include "music_frame.h"
#include "music_paths.h"
#include "player_fifo.h"

#include "common/logger.h"

#include <cerrno>
#include <cjson/cJSON.h>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kWaitMs = 500;

// Only the system itself may command the music: root, or our own user.
bool peerAllowed(int fd, struct ucred *cred)
{
    socklen_t length = sizeof *cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, cred, &length) != 0) {
        oprintf("cannot get credentials\n");
        return false;
    }
    return cred->uid == 0 || cred->uid == getuid();
}

void retryPendingWord()
{
    std::string word = player_fifo_take_pending();
    if (word.empty())
        return;
    oprintf("handle timeout %s\n", word.c_str());
    write_to_fifo(word.c_str());
}

void *socket_thread(void *arg)
{
    int fd = static_cast<int>(reinterpret_cast<intptr_t>(arg));
    music_connection_serve(fd);
    close(fd);
    return nullptr;
}
} // namespace

void music_connection_serve(int fd)
{
    struct ucred cred;
    if (!peerAllowed(fd, &cred))
        return;
    int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    char buffer[MUSIC_FRAME_MAX + 1];
    for (;;) {
        if (access(MUSIC_QUIT_FLAG, F_OK) == 0)
            return;
        struct pollfd pfd = {fd, POLLIN, 0};
        int rc;
        do {
            rc = poll(&pfd, 1, kWaitMs);
        } while (rc < 0 && errno == EINTR);
        if (rc < 0) {
            oprintf("poll error: %d,%s (from pid=%d uid=%d)\n", errno, strerror(errno), static_cast<int>(cred.pid),
                    static_cast<int>(cred.uid));
            return;
        }
        if (rc == 0) {
            retryPendingWord();
            continue;
        }
        if (frame_read(fd, buffer, kWaitMs) < 0)
            return;
        cJSON *request = cJSON_Parse(buffer);
        if (cJSON_IsObject(request))
            handle_request(request, fd);
        cJSON_Delete(request);
    }
}

int music_connection_start(int fd)
{
    pthread_t thread;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    int rc = pthread_create(&thread, &attr, socket_thread, reinterpret_cast<void *>(static_cast<intptr_t>(fd)));
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        oprintf("start connection thread failed\n");
        close(fd);
        return -1;
    }
    return 0;
}
