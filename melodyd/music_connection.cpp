#include "music_connection.h"

#include "music_commands.h"
#include "music_frame.h"
#include "music_paths.h"
#include "player_fifo.h"

#include "common/logger.h"
#include "common/text_repair.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cjson/cJSON.h>
#include <cstdint>
#include <cstring>
#include <climits>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kWaitMs = 500;
// A client may stay connected without a word; only a long silence ends it.
constexpr long kIdleLimitMs = 10 * 60 * 1000;
// When the server is full, the connection idle longest makes room for a new
// one, once it has been idle this long.
constexpr long kMakeRoomIdleMs = 1000;
constexpr int kMostConnections = 64;
// Descriptors kept for everything else the server opens (player, FIFO,
// song list files, the widget's canvas and fonts).
constexpr int kReservedDescriptors = 32;
constexpr int kFewestConnections = 4;

// One served connection. The descriptor is closed only under sSlotsLock, so
// the accept loop can shut down a connection it picked without hitting a
// descriptor number that was reused meanwhile.
struct Slot {
    bool used = false;
    bool closing = false;
    int fd = -1;
    std::atomic<long> lastInput{0};
};

std::mutex sSlotsLock;
Slot sSlots[kMostConnections];
std::atomic<int> sConnections{0};
int sEndedFd = -1;
thread_local Slot *tSlot = nullptr;

long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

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
    Slot *slot = static_cast<Slot *>(arg);
    tSlot = slot;
    music_connection_serve(slot->fd);
    {
        std::lock_guard<std::mutex> lock(sSlotsLock);
        close(slot->fd);
        slot->fd = -1;
        slot->used = false;
        slot->closing = false;
    }
    --sConnections;
    if (sEndedFd >= 0) {
        uint64_t one = 1;
        ssize_t ignored = write(sEndedFd, &one, sizeof one);
        (void)ignored;
    }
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
    long lastInput = nowMs();
    if (tSlot)
        tSlot->lastInput = lastInput;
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
            long idle = nowMs() - lastInput;
            if (idle > kIdleLimitMs) {
                oprintf("closing a connection idle for %ld s (from pid=%d uid=%d)\n", idle / 1000,
                        static_cast<int>(cred.pid), static_cast<int>(cred.uid));
                return;
            }
            continue;
        }
        int length = frame_read(fd, buffer, kWaitMs);
        if (length < 0)
            return;
        lastInput = nowMs();
        if (tSlot)
            tSlot->lastInput = lastInput;
        // What the server stores it answers with later; a text that is not
        // UTF-8 would make every such answer invalid JSON.
        if (!is_strict_utf8(std::string(buffer, static_cast<size_t>(length)))) {
            oprintf("request not valid UTF-8 ignored (from pid=%d uid=%d)\n", static_cast<int>(cred.pid),
                    static_cast<int>(cred.uid));
            continue;
        }
        cJSON *request = cJSON_Parse(buffer);
        if (cJSON_IsObject(request))
            handle_request(request, fd);
        cJSON_Delete(request);
    }
}

int music_connection_limit()
{
    static const int limit = [] {
        struct rlimit nofile;
        if (getrlimit(RLIMIT_NOFILE, &nofile) != 0 || nofile.rlim_cur == RLIM_INFINITY)
            return kMostConnections;
        long spare = static_cast<long>(nofile.rlim_cur) - kReservedDescriptors;
        return static_cast<int>(std::max<long>(kFewestConnections, std::min<long>(kMostConnections, spare)));
    }();
    return limit;
}

int music_connection_count()
{
    return sConnections;
}

int music_connection_make_room()
{
    std::lock_guard<std::mutex> lock(sSlotsLock);
    Slot *oldest = nullptr;
    for (Slot &slot : sSlots)
        if (slot.used && !slot.closing && (!oldest || slot.lastInput < oldest->lastInput))
            oldest = &slot;
    if (!oldest)
        return -1;
    long idle = nowMs() - oldest->lastInput;
    if (idle < kMakeRoomIdleMs)
        return static_cast<int>(kMakeRoomIdleMs - idle);
    oprintf("closing the connection idle longest (%ld ms) to make room\n", idle);
    oldest->closing = true;
    // Its thread sees the end of the stream at once and closes it.
    shutdown(oldest->fd, SHUT_RDWR);
    return -1;
}

int music_connection_ended_fd()
{
    if (sEndedFd < 0)
        sEndedFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return sEndedFd;
}

void music_connection_clear_ended()
{
    uint64_t count;
    while (sEndedFd >= 0 && read(sEndedFd, &count, sizeof count) > 0) {
    }
}

int music_connection_start(int fd)
{
    Slot *slot = nullptr;
    {
        std::lock_guard<std::mutex> lock(sSlotsLock);
        for (Slot &candidate : sSlots) {
            if (!candidate.used) {
                slot = &candidate;
                break;
            }
        }
        if (slot) {
            slot->used = true;
            slot->closing = false;
            slot->fd = fd;
            slot->lastInput = nowMs();
        }
    }
    if (!slot) {
        oprintf("no room for another connection\n");
        close(fd);
        return -1;
    }
    ++sConnections;
    pthread_t thread;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    int rc = pthread_create(&thread, &attr, socket_thread, slot);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        oprintf("start connection thread failed\n");
        std::lock_guard<std::mutex> lock(sSlotsLock);
        close(fd);
        slot->fd = -1;
        slot->used = false;
        --sConnections;
        return -1;
    }
    return 0;
}
