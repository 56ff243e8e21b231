/*
 * Polls hardware, processes and mounts on two SDL threads and turns differences from the last
 * reading into command events. Remembered state lives in each thread's locals or in sDevs, which
 * only the hot-plug thread touches, so the locks guard just the run flags. The condition variables
 * serve as sleeps that can be cut short: starting raises a flag before creating its thread, and
 * stopping clears it, signals, joins and only then destroys the lock. Bluetooth changes pass
 * through a delay timer instead of being posted at once.
 */
#include "deskui/shell/status_threads.h"

#include "common/child_process.h"
#include "common/device_control.h"
#include "common/logger.h"
#include "common/process_lookup.h"
#include "common/settings_store.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/monotonic.h"
#include "deskui/shell/status_sources.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// Status thread.
SDL_mutex *routine_thread_lock = nullptr;
SDL_cond *routine_thread_cond = nullptr;
int routine_thread_run = 0;
SDL_Thread *sRoutineThread = nullptr;

// Hot-plug thread; its lock and condition are its own to make and destroy.
SDL_mutex *sLock = nullptr;
SDL_cond *sCond = nullptr;
int run = 0;
SDL_Thread *sHotplugThread = nullptr;
constexpr int kHeadphones = 2;
constexpr int kBtAudio = 3;
std::vector<int> sDevs;
SDL_TimerID sDelayTimer = 0;

// A failed push is logged and not retried: the callers record the new state either way.
void post(int code, const char *failure)
{
    if (postCommandEvent(code) != 0)
        oprintf("%s", failure);
}

// Battery and charging state as last reported.
struct BatteryWatch {
    int oldval = 0;
    // Neither 0 nor 1, so the first pass differs from any real reading and reports the battery
    // once.
    int oldplugin = -2;
};

void check_battery_draw(BatteryWatch &watch)
{
    int capacity = getBatteryCapacity();
    int plugin = isBatteryCharging() ? 1 : 0;
    if (capacity == watch.oldval && plugin == watch.oldplugin)
        return;
    // Only positive readings are remembered; oldval keeps the last of them otherwise.
    if (capacity > 0)
        watch.oldval = capacity;
    post(CODE_BATTERY_CHANGED, "Failed to push SDL event\n");
    // Only the step to plugged in wakes a dark screen, so this must run before oldplugin is
    // updated below. Brightness 0 counts as dark, and the stored setting is put back.
    if (plugin == 1 && watch.oldplugin != 1 && getLCDBrightness() == 0) {
        oprintf("turn on lcd because of plugin\n");
        setLCDBrightness(GetKeyShm(&gShmInfo, SLOT_BRIGHTNESS));
    }
    watch.oldplugin = plugin;
}

struct NetworkWatch {
    int oldstage = -1;
    std::string ssid;
    int oldmode = -1;
};

// Mode 2 means wpa_supplicant runs, 3 hostapd, 1 neither. In mode 2 a new stage or network name
// also counts as a change; rssi is not compared, so a varying signal alone posts nothing.
void check_wifi_draw(NetworkWatch &watch)
{
    int mode;
    bool due;
    if (check_process_exist("wpa_supplicant", 0, 0) >= 0) {
        mode = 2;
        WifiStatusView status;
        readWifiStatus(&status);
        // The test on oldmode reports a return to Wi-Fi even when stage and name equal those kept
        // from before, for example after a spell in hotspot mode.
        due = status.stage != watch.oldstage || status.ssid != watch.ssid || watch.oldmode != 2;
        watch.oldstage = status.stage;
        watch.ssid = status.ssid;
    } else {
        mode = check_process_exist("hostapd", 0, 0) >= 0 ? 3 : 1;
        due = mode != watch.oldmode;
    }
    if (!due)
        return;
    oprintf("wifi refresh event\n");
    watch.oldmode = mode;
    post(CODE_WIFI_STATE_CHANGED, "Failed to push SDL event\n");
}

// Sleeps first, so the first check comes about a second after the start. An early wake-up does no
// harm: it only brings the next check forward.
int routine_thread(void *)
{
    BatteryWatch battery;
    NetworkWatch network;
    while (true) {
        SDL_LockMutex(routine_thread_lock);
        // The flag is tested under the lock before waiting; otherwise a stop signalled just before
        // the wait would be missed and cost the full second.
        if (routine_thread_run == 1)
            SDL_CondWaitTimeout(routine_thread_cond, routine_thread_lock, 1000);
        bool running = routine_thread_run == 1;
        SDL_UnlockMutex(routine_thread_lock);
        if (!running)
            return 0;
        check_battery_draw(battery);
        check_wifi_draw(network);
    }
}

// The Bluetooth notice waits 2 s for the audio service to settle; a second
// change meanwhile restarts the wait.
Uint32 delay_bt_hotplug_msg(Uint32, void *)
{
    oprintf("send bt hotplug event\n");
    if (postCommandEvent(CODE_AUDIO_CHANGED) != 0)
        oprintf("Failed to pus bt hotplug L event\n");
    // Returning 0 makes SDL drop the timer, so each start sends at most one notice.
    return 0;
}

void restartDelayTimer()
{
    if (sDelayTimer)
        SDL_RemoveTimer(sDelayTimer);
    sDelayTimer = SDL_AddTimer(2000, delay_bt_hotplug_msg, nullptr);
}

bool hasDev(int kind)
{
    return std::find(sDevs.begin(), sDevs.end(), kind) != sDevs.end();
}

void removeDev(int kind)
{
    sDevs.erase(std::remove(sDevs.begin(), sDevs.end(), kind), sDevs.end());
}

int queryBtAudio(std::string *address)
{
    if (check_process_exist("orvani_btmanager", 0, 0) < 0)
        return 0;
    return btSpecificDevice("audio", address);
}

// state is the last result seen, and sDevs tells whether the device was announced. If the manager
// process ends while state is 1, result becomes 0, an announced device is removed and the notice
// timer restarts; the next pass then returns at once because state is 0.
void checkBluetooth(int &state)
{
    std::string address;
    int result;
    if (check_process_exist("orvani_btmanager", 0, 0) < 0) {
        if (state == 0)
            return;
        result = 0;
    } else {
        result = btSpecificDevice("audio", &address);
        if (result == state)
            return;
    }
    state = result;
    if (result < 1) {
        if (hasDev(kBtAudio)) {
            restartDelayTimer();
            removeDev(kBtAudio);
            oprintf("bt dev removed\n");
        }
    } else if (!hasDev(kBtAudio)) {
        restartDelayTimer();
        sDevs.push_back(kBtAudio);
        oprintf("bt dev %s:%s found\n", "", address.c_str());
        runProgram({"amixer", "-D", "bluealsa"});
    }
}

struct Mount {
    const char *name;
    bool mounted;
    int addedCode;
    int removedCode;
    const char *addedLog;
    const char *removedLog;
    const char *failure;
};

// Compares with the mount state of the previous pass, so one insertion or removal gives one event
// however long it lasts.
void checkMount(Mount &mount)
{
    bool now = isMounted(mount.name);
    if (now == mount.mounted)
        return;
    oprintf("%s", now ? mount.addedLog : mount.removedLog);
    post(now ? mount.addedCode : mount.removedCode, mount.failure);
    mount.mounted = now;
}

// The second audio output counts as present while /dev/dsp1 is readable. Unlike Bluetooth, its
// event is posted without delay.
void checkHeadphones()
{
    bool present = access("/dev/dsp1", R_OK) == 0;
    if (present && !hasDev(kHeadphones)) {
        post(CODE_AUDIO_CHANGED, "Failed to push hotplug SDL event\n");
        sDevs.push_back(kHeadphones);
        oprintf("headphone found\n");
    } else if (!present && hasDev(kHeadphones)) {
        post(CODE_AUDIO_CHANGED, "Failed to push hotplug SDL event\n");
        removeDev(kHeadphones);
        oprintf("headphone removed\n");
    }
}

int hotplug_thread(void *)
{
    // Reading the mounts here means storage already present at the start posts no event.
    // Headphones have no such first reading: sDevs begins empty, so a pair already plugged in is
    // reported on the first pass.
    Mount sdcard = {"/mnt/SDCARD", isMounted("/mnt/SDCARD"), CODE_SDCARD_MOUNTED, CODE_SDCARD_REMOVED,
                    "sdcard mounted\n", "sdcard umounted\n", "Failed to push sdcard SDL event\n"};
    Mount extudisk = {"/mnt/exUDISK", isMounted("/mnt/exUDISK"), CODE_EXTUDISK_MOUNTED, CODE_EXTUDISK_REMOVED,
                      "extudisk mounted\n", "extudisk umounted\n", "Failed to push ext udisk SDL event\n"};
    sDevs.clear();
    int btState = 0;
    std::string address;
    // Seeds the state so that a device already connected is not taken for a new one.
    btState = queryBtAudio(&address);
    uint64_t lastBtCheck = 0;
    bool firstPass = true;
    while (true) {
        SDL_LockMutex(sLock);
        if (run)
            SDL_CondWaitTimeout(sCond, sLock, 100);
        bool running = run != 0;
        SDL_UnlockMutex(sLock);
        if (!running)
            break;
        uint64_t now = monotonicMs();
        // Mounts and headphones are checked on every pass of about 100 ms, Bluetooth only when
        // more than 1000 ms have gone by; firstPass lets the very first check through whatever the
        // clock says.
        if (firstPass || now - lastBtCheck > 1000) {
            firstPass = false;
            lastBtCheck = now;
            checkBluetooth(btState);
        }
        checkMount(sdcard);
        checkMount(extudisk);
        checkHeadphones();
    }
    return 0;
}
} // namespace

// An unreadable table counts as not mounted.
bool isMounted(const char *mount)
{
    FILE *fp = fopen("/proc/mounts", "r");
    if (!fp)
        return false;
    char line[128];
    bool found = false;
    while (!found && fgets(line, sizeof line, fp))
        found = strstr(line, mount) != nullptr;
    fclose(fp);
    return found;
}

void startStatusThreads()
{
    routine_thread_lock = SDL_CreateMutex();
    routine_thread_cond = SDL_CreateCond();
    // Set before the thread exists, since a thread that finds the flag clear returns at once.
    routine_thread_run = 1;
    sRoutineThread = SDL_CreateThread(routine_thread, "statroutinethread", nullptr);

    sLock = SDL_CreateMutex();
    sCond = SDL_CreateCond();
    // Without its lock or condition the hot-plug thread is not started, while the status thread
    // goes on running.
    if (!sLock || !sCond) {
        oprintf("create hotplug lock fail: %s\n", SDL_GetError());
        SDL_DestroyCond(sCond);
        SDL_DestroyMutex(sLock);
        sCond = nullptr;
        sLock = nullptr;
        return;
    }
    run = 1;
    sHotplugThread = SDL_CreateThread(hotplug_thread, "hotplugthread", nullptr);
}

// Tolerates a start that only half succeeded: null locks and threads are skipped, and everything
// is reset to null or 0.
void stopStatusThreads()
{
    if (routine_thread_lock) {
        SDL_LockMutex(routine_thread_lock);
        routine_thread_run = 0;
        SDL_CondSignal(routine_thread_cond);
        SDL_UnlockMutex(routine_thread_lock);
    }
    if (sRoutineThread)
        SDL_WaitThread(sRoutineThread, nullptr);
    sRoutineThread = nullptr;
    if (sLock) {
        // Clearing the flag under the lock means the thread either sees it before it waits or is
        // already waiting and gets the signal.
        SDL_LockMutex(sLock);
        run = 0;
        SDL_CondSignal(sCond);
        SDL_UnlockMutex(sLock);
    }
    if (sHotplugThread)
        SDL_WaitThread(sHotplugThread, nullptr);
    sHotplugThread = nullptr;
    // Done after the join, because only the hot-plug thread starts this timer and could otherwise
    // start another one.
    if (sDelayTimer)
        SDL_RemoveTimer(sDelayTimer);
    sDelayTimer = 0;
    SDL_DestroyCond(sCond);
    SDL_DestroyMutex(sLock);
    sCond = nullptr;
    sLock = nullptr;
    SDL_DestroyCond(routine_thread_cond);
    SDL_DestroyMutex(routine_thread_lock);
    routine_thread_cond = nullptr;
    routine_thread_lock = nullptr;
}
