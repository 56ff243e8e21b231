/*
 * Runs one thread that checks flag files about ten times a second and acts once when a sleep
 * begins. Nothing is sent on waking, and the thread ends when the quit flag appears.
 */
#include "suspend_watch.h"

#include "music_client.h"
#include "music_paths.h"
#include "player_fifo.h"

#include "common/logger.h"

#include <pthread.h>
#include <unistd.h>

namespace {
constexpr useconds_t kPollUs = 100 * 1000;

bool exists(const char *path)
{
    return access(path, F_OK) == 0;
}

void *pause_check_thread(void *)
{
    // Starting as awake means a sleep already under way at the first check still pauses the music.
    bool asleep = false;
    while (!exists(MUSIC_QUIT_FLAG)) {
        bool nowAsleep = exists(SUSPEND_FLAG) && !exists(STAY_ALIVE_FLAG);
        // Once per sleep: a second "pause" would be one word too many for a
        // player that toggles.
        if (nowAsleep && !asleep) {
            if (exists(BT_AUDIO_FLAG))
                noarg_cmd("stop");
            else
                write_to_fifo("pause\n");
        }
        // Updated on each pass, so waking up or a stay-alive flag makes the next sleep count as
        // new.
        asleep = nowAsleep;
        usleep(kPollUs);
    }
    return nullptr;
}
} // namespace

int suspend_watch_start()
{
    pthread_t thread;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    int rc = pthread_create(&thread, &attr, pause_check_thread, nullptr);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        oprintf("start suspend watcher failed\n");
        return -1;
    }
    return 0;
}
