// keywatchd's settings saves come from two threads: the key-repeat thread
// saves the volume while the main thread may save the backlight. Each save
// rewrites the whole file from what it read, so they must never overlap.
#include "volume_keys.h"

#include "common/settings_store.h"
#include "sandbox_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cjson/cJSON.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

// The daemon's screen state, which the volume keys consult: the panel is on.
bool screen_panel_off()
{
    return false;
}

namespace {
std::atomic<int> gSavesInside{0};
std::atomic<bool> gOverlapped{false};
} // namespace

// Every one-member save passes through here (the test links with --wrap on
// the mangled name of saveSystemStateKey); it stays inside long enough for a
// second save from another thread to be seen.
extern "C" int __real__Z18saveSystemStateKeyPKci(const char *name, int value);
extern "C" int __wrap__Z18saveSystemStateKeyPKci(const char *name, int value)
{
    if (++gSavesInside > 1)
        gOverlapped = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int rc = __real__Z18saveSystemStateKeyPKci(name, value);
    --gSavesInside;
    return rc;
}

namespace {
cJSON *settingsFile()
{
    std::ifstream in(SYSTEM_SETTINGS_FILE);
    std::stringstream text;
    text << in.rdbuf();
    return cJSON_Parse(text.str().c_str());
}

TEST(SettingsSaves, VolumeRepeatAndBacklightKeySaveOneAfterTheOther)
{
    ASSERT_EQ(InitKeyShm(&gShmInfo), 0);
    SetKeyShm(&gShmInfo, SLOT_VOLUME, 5);
    SetKeyShm(&gShmInfo, SLOT_BRIGHTNESS, 2);
    saveSystemState(&gShmInfo, nullptr);

    PressTimes held = {};
    held.at[PRESS_VOLUME_UP] = 1;
    std::atomic<bool> go{false};
    std::thread repeat([&] {
        while (!go) {
        }
        for (int i = 0; i < 6; ++i)
            volume_repeat(held, 10000);
    });
    std::thread keys([&] {
        while (!go) {
        }
        for (int i = 0; i < 6; ++i)
            backlight_step(311);
    });
    go = true;
    repeat.join();
    keys.join();

    EXPECT_FALSE(gOverlapped);
    cJSON *file = settingsFile();
    ASSERT_NE(file, nullptr);
    // Neither thread's last save was undone by the other's.
    EXPECT_EQ(cJSON_GetObjectItem(file, "vol")->valueint, 11);
    EXPECT_EQ(cJSON_GetObjectItem(file, "brightness")->valueint, 8);
    cJSON_Delete(file);
}
} // namespace
