/*
 * Turns key words read from a FIFO into playback commands on a thread of its own. Each pass waits
 * for input, reads it, maps it to a word, lets widget_key_handle choose an action and hands that
 * to widget_command_act. The path and descriptors are set before the thread starts and the
 * descriptors closed after it is joined, so only the stop flag has to be atomic. Start and stop
 * themselves take no lock and must not run at the same time.
 */
#include "widget_command_thread.h"

#include "music_client.h"
#include "play_order.h"
#include "player_status.h"
#include "widget_files.h"
#include "widget_keys.h"

#include "common/logger.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <unistd.h>

namespace {
// Also the pause after a failed poll, and so roughly the longest time before the thread notices
// sStop.
constexpr int kWaitMs = 100;
constexpr int kPipeSize = 2048;
constexpr size_t kReadSize = 320;

std::string sPath;
int sFifo = -1;
// Our own writing end: with it the reading end never reports a hang-up when
// the overlay closes its end, so the wait really waits.
int sFifoKeep = -1;
pthread_t sThread;
bool sStarted = false;
std::atomic<bool> sStop{false};

void setPipeSize(int fd)
{
    long size = fcntl(fd, F_GETPIPE_SZ);
    if (size < 0) {
        perror("get pipe size failed.");
        return;
    }
    printf("default pipe size: %ld\n", size);
    // Linux rounds the size up to at least one page, so 2048 becomes 4096 with 4 KiB pages; that
    // is why the size is read back. A failure is only logged, as the thread can work with any
    // size.
    if (fcntl(fd, F_SETPIPE_SZ, kPipeSize) < 0) {
        perror("set pipe size failed.");
        return;
    }
    size = fcntl(fd, F_GETPIPE_SZ);
    if (size < 0) {
        perror("get pipe size 2 failed.");
        return;
    }
    printf("new pipe size: %ld\n", size);
}

void *cmd_thread(void *)
{
    oprintf("cmd_thread start %s\n", sPath.c_str());
    setPipeSize(sFifo);
    oprintf("open %s return %d\n", sPath.c_str(), sFifo);
    while (!sStop.load()) {
        struct pollfd pfd = {sFifo, POLLIN, 0};
        int rc = poll(&pfd, 1, kWaitMs);
        if (rc < 0 && errno != EINTR) {
            oprintf("cmd_thread poll failed: %s\n", strerror(errno));
            usleep(kWaitMs * 1000);
            continue;
        }
        if (rc <= 0 || !(pfd.revents & POLLIN)) {
            // A hang-up without input would return at once: keep the pace.
            if (rc > 0)
                usleep(kWaitMs * 1000);
            continue;
        }
        // Zero-filled and read one byte short, at most 319, so the text ends in a zero for printf.
        char text[kReadSize] = {};
        ssize_t n = read(sFifo, text, kReadSize - 1);
        if (n <= 0)
            continue;
        printf("orvani_player_on_cmd: [%s]\n", text);
        WidgetWord word = widget_key_word(text, static_cast<size_t>(n));
        if (word == WORD_NONE)
            continue;
        oprintf("%s\n", widget_key_word_name(word));
        widget_command_act(widget_key_handle(word));
    }
    return nullptr;
}
} // namespace

void widget_command_act(int action)
{
    switch (action) {
    case ACTION_SEEK_BACK:
        seek(-5);
        break;
    case ACTION_SEEK_FORWARD:
        seek(5);
        break;
    // The return value is not needed: when the status cannot be read both strings are empty and
    // nothing is sent. Any status other than "playing" resumes, provided a song is named.
    case ACTION_PLAY_PAUSE: {
        std::string status, filename;
        loadplaystatus(&status, &filename);
        oprintf("filename: %s, status: %s\n", filename.c_str(), status.c_str());
        if (status == "playing")
            noarg_cmd("pause");
        else if (!filename.empty())
            noarg_cmd("resume");
        break;
    }
    case ACTION_NEXT_PLAY_MODE:
        // Goes round the modes 0, 1 and 2: from 2, (2 + 1) % 3 gives 0.
        setPlayMode((play_get_mode() + 1) % 3);
        break;
    case ACTION_PREVIOUS:
        noarg_cmd("previous");
        break;
    case ACTION_NEXT:
        noarg_cmd("next");
        break;
    default:
        break;
    }
}

int widget_command_start(const char *path)
{
    sPath = path;
    if (widget_fifo_open(path, &sFifo, &sFifoKeep) != 0) {
        printf("param error!\n");
        return -1;
    }
    // Reset before the thread exists; after an earlier stop the flag is still true and the new
    // thread would leave at once.
    sStop = false;
    if (pthread_create(&sThread, nullptr, cmd_thread, nullptr) != 0) {
        oprintf("start cmd_thread failed\n");
        close(sFifo);
        close(sFifoKeep);
        sFifo = sFifoKeep = -1;
        return -1;
    }
    sStarted = true;
    return 0;
}

void widget_command_stop()
{
    if (!sStarted)
        return;
    sStop = true;
    // The join comes before the closes: otherwise the thread could poll a descriptor number that
    // has since been given to another file.
    pthread_join(sThread, nullptr);
    sStarted = false;
    close(sFifo);
    close(sFifoKeep);
    sFifo = sFifoKeep = -1;
}
