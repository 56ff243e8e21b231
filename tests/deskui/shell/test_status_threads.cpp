// The status and hot-plug threads as the user-interface thread sees them:
// SDL user events on battery, charger, network, storage and audio changes.
// The storage is really mounted and unmounted inside the sandbox.
#include "shell_test_env.h"

#include "common/device_control.h"
#include "common/settings_store.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/status_sources.h"
#include "deskui/shell/status_threads.h"
#include "sandbox_support.h"

#include <atomic>
#include <mutex>
#include <SDL2/SDL.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

int run(const std::vector<const char *> &argv)
{
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> args;
        for (const char *arg : argv)
            args.push_back(const_cast<char *>(arg));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void mountAt(const char *folder)
{
    mkdir(folder, 0777);
    ASSERT_EQ(run({"/bin/mount", "-t", "tmpfs", "none", folder}), 0) << folder;
}

void unmount(const char *folder)
{
    ASSERT_EQ(run({"/bin/umount", folder}), 0) << folder;
}

// The user-event codes that arrive within ms.
std::vector<int> eventsFor(Uint32 ms)
{
    std::vector<int> codes;
    Uint32 end = SDL_GetTicks() + ms;
    while (SDL_GetTicks() < end) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_USEREVENT)
                codes.push_back(event.user.code);
        SDL_Delay(10);
    }
    return codes;
}

// The codes until code arrives (at most maxMs), and 300 ms more to catch a
// second one; a loaded machine may be slow, never early.
std::vector<int> eventsUntil(int code, Uint32 maxMs)
{
    std::vector<int> codes;
    Uint32 end = SDL_GetTicks() + maxMs;
    bool seen = false;
    while (SDL_GetTicks() < end) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type != SDL_USEREVENT)
                continue;
            codes.push_back(event.user.code);
            if (event.user.code == code && !seen) {
                seen = true;
                end = SDL_GetTicks() + 300;
            }
        }
        SDL_Delay(10);
    }
    return codes;
}

int count(const std::vector<int> &codes, int code)
{
    return static_cast<int>(std::count(codes.begin(), codes.end(), code));
}

class StatusThreads : public testing::Test {
protected:
    void SetUp() override
    {
        SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        sandbox::writeFile("/sys/class/power_supply/axp2202-battery/capacity", "57\n");
        sandbox::writeFile("/sys/class/power_supply/axp2202-battery/status", "Discharging\n");
        unlink("/dev/dsp1");
    }
    void TearDown() override
    {
        stopStatusThreads();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        gBtSpecificDevice = nullptr;
        unlink("/dev/dsp1");
    }
};

TEST_F(StatusThreads, StorageAndHeadphonesComeAndGoOnce)
{
    mountAt("/mnt/SDCARD");
    startStatusThreads();
    std::vector<int> start = eventsFor(400);
    // The card mounted at start is no news; the first pass reports battery
    // and network.
    EXPECT_EQ(count(start, CODE_SDCARD_MOUNTED), 0);
    EXPECT_EQ(count(start, CODE_SDCARD_REMOVED), 0);

    unmount("/mnt/SDCARD");
    std::vector<int> removed = eventsUntil(CODE_SDCARD_REMOVED, 3000);
    EXPECT_EQ(count(removed, CODE_SDCARD_REMOVED), 1);
    EXPECT_EQ(count(removed, CODE_SDCARD_MOUNTED), 0);
    mountAt("/mnt/SDCARD");
    mountAt("/mnt/exUDISK");
    std::vector<int> inserted = eventsUntil(CODE_EXTUDISK_MOUNTED, 3000);
    EXPECT_EQ(count(inserted, CODE_SDCARD_MOUNTED), 1);
    EXPECT_EQ(count(inserted, CODE_EXTUDISK_MOUNTED), 1);
    unmount("/mnt/exUDISK");
    sandbox::writeFile("/dev/dsp1", "");
    std::vector<int> later = eventsUntil(CODE_AUDIO_CHANGED, 3000);
    later.push_back(0);
    std::vector<int> rest = eventsUntil(CODE_EXTUDISK_REMOVED, 1000);
    later.insert(later.end(), rest.begin(), rest.end());
    EXPECT_EQ(count(later, CODE_EXTUDISK_REMOVED), 1);
    EXPECT_EQ(count(later, CODE_AUDIO_CHANGED), 1);
    unlink("/dev/dsp1");
    EXPECT_EQ(count(eventsUntil(CODE_AUDIO_CHANGED, 3000), CODE_AUDIO_CHANGED), 1);
    unmount("/mnt/SDCARD");
}

TEST_F(StatusThreads, BatteryAndChargerChangesAndTheDarkPanel)
{
    SetKeyShm(&gShmInfo, SLOT_BRIGHTNESS, 7);
    setLCDBrightnessRaw(0);
    startStatusThreads();
    std::vector<int> first = eventsUntil(CODE_WIFI_STATE_CHANGED, 4000);
    EXPECT_EQ(count(first, CODE_BATTERY_CHANGED), 1);
    EXPECT_EQ(count(first, CODE_WIFI_STATE_CHANGED), 1);
    EXPECT_EQ(count(eventsFor(1100), CODE_BATTERY_CHANGED), 0);

    // The charger plugged while the panel is dark turns it back on.
    sandbox::writeFile("/sys/class/power_supply/axp2202-battery/status", "Charging\n");
    EXPECT_EQ(count(eventsUntil(CODE_BATTERY_CHANGED, 4000), CODE_BATTERY_CHANGED), 1);
    EXPECT_EQ(getLCDBrightness(), brightnessLevelToRaw(7));

    // A capacity that cannot be read is news every second.
    sandbox::removeFile("/sys/class/power_supply/axp2202-battery/capacity");
    EXPECT_GE(count(eventsFor(3500), CODE_BATTERY_CHANGED), 2);
}

// Read by the hot-plug thread while the test changes it.
std::atomic<int> sBtResult{0};
int fakeBtDevice(const char *, std::string *address)
{
    *address = "11:22:33:44:55:66";
    return sBtResult;
}

TEST_F(StatusThreads, ABluetoothHeadsetThatComesAndGoesQuicklyGivesOneNotice)
{
    shelltest::FakeProcess manager("orvani_btmanager");
    gBtSpecificDevice = fakeBtDevice;
    sBtResult = 0;
    sandbox::clearFakeCalls();
    startStatusThreads();
    eventsFor(300);
    sBtResult = 1;
    // Found at the next check (the one that runs amixer), then gone again.
    std::vector<int> codes;
    for (int i = 0; i < 300 && sandbox::fakeCalls("amixer").empty(); ++i) {
        std::vector<int> more = eventsFor(10);
        codes.insert(codes.end(), more.begin(), more.end());
    }
    ASSERT_EQ(sandbox::fakeCalls("amixer").size(), 1u);
    EXPECT_EQ(count(codes, CODE_AUDIO_CHANGED), 0);
    sBtResult = 0;
    // The notice waits 2 s after the last change.
    codes = eventsFor(1800);
    EXPECT_EQ(count(codes, CODE_AUDIO_CHANGED), 0);
    codes = eventsUntil(CODE_AUDIO_CHANGED, 4000);
    EXPECT_EQ(count(codes, CODE_AUDIO_CHANGED), 1);
}

// Read by the status thread while the test changes it.
std::mutex sSsidLock;
std::string sSsid = "home";
void setSsid(const char *ssid)
{
    std::lock_guard<std::mutex> lock(sSsidLock);
    sSsid = ssid;
}
bool steadyWifi(WifiStatusView *out)
{
    out->stage = 4;
    std::lock_guard<std::mutex> lock(sSsidLock);
    out->ssid = sSsid;
    return true;
}

TEST_F(StatusThreads, AStationIsNewsOnlyWhenItsStageOrNetworkChanges)
{
    shelltest::FakeProcess supplicant("wpa_supplicant");
    gWifiStatusSource = steadyWifi;
    setSsid("home");
    startStatusThreads();
    EXPECT_EQ(count(eventsUntil(CODE_WIFI_STATE_CHANGED, 4000), CODE_WIFI_STATE_CHANGED), 1);
    EXPECT_EQ(count(eventsFor(1500), CODE_WIFI_STATE_CHANGED), 0);
    setSsid("office");
    EXPECT_EQ(count(eventsUntil(CODE_WIFI_STATE_CHANGED, 4000), CODE_WIFI_STATE_CHANGED), 1);
    stopStatusThreads();
    gWifiStatusSource = nullptr;
}

} // namespace
