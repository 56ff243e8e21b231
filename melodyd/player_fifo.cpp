/*
 * Passes one word to the player in a single attempt that waits only briefly, and separately holds
 * at most one word for later. write_to_fifo never touches the held word: a caller that gets -1
 * decides whether to store it, and a newly stored word replaces the one before.
 */
#include "player_fifo.h"

#include "music_paths.h"

#include "common/logger.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace {
constexpr int kWritableWaitMs = 50;

std::mutex sLastCmdLock;
std::string sLastCmd;
} // namespace

int write_to_fifo(const char *word)
{
    // With no reader at the other end, O_NONBLOCK makes this open fail at once instead of waiting
    // for a player to appear.
    int fd = open(PLAYER_FIFO, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        oprintf("open fifo failed\n");
        return -1;
    }
    struct pollfd pfd = {fd, POLLOUT, 0};
    int rc;
    do {
        rc = poll(&pfd, 1, kWritableWaitMs);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        oprintf("poll failed\n");
        close(fd);
        return -1;
    }
    if (rc == 0) {
        oprintf("poll timeout\n");
        close(fd);
        return -1;
    }
    if (!(pfd.revents & POLLOUT) || (pfd.revents & (POLLERR | POLLHUP))) {
        // The reader went away between the open and the wait: nothing was
        // written, and the caller must know so it can keep the word.
        oprintf("fifo not writable\n");
        close(fd);
        return -1;
    }
    // The closing zero is not sent, so a newline the player needs must be part of word.
    size_t length = strlen(word);
    ssize_t n = write(fd, word, length);
    close(fd);
    if (n != static_cast<ssize_t>(length)) {
        oprintf("write failed\n");
        return -1;
    }
    oprintf("write %s to fifo return %d\n", word, static_cast<int>(n));
    return 0;
}

void player_fifo_set_pending(const char *word)
{
    std::lock_guard<std::mutex> guard(sLastCmdLock);
    sLastCmd = word;
}

void player_fifo_clear_pending()
{
    std::lock_guard<std::mutex> guard(sLastCmdLock);
    sLastCmd.clear();
}

std::string player_fifo_take_pending()
{
    std::lock_guard<std::mutex> guard(sLastCmdLock);
    std::string word;
    // Reading and emptying are one step under the lock, so two callers cannot both get the same
    // word.
    word.swap(sLastCmd);
    return word;
}
