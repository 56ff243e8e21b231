#include "volume_keys.h"

#include "commands.h"
#include "screen_power.h"

#include "common/device_control.h"
#include "common/logger.h"
#include "common/settings_store.h"

#include <mutex>

namespace {
constexpr int kVolumeMax = 20;
constexpr int kBacklightMax = 10;
constexpr long kRepeatDelayMs = 500;
const char kVolumeScript[] = "/usr/orvani/osd/show_volume_msg.sh";
const char kBacklightScript[] = "/usr/orvani/osd/show_backlight_msg.sh";
const char kKeyTestFlag[] = "/tmp/keytestmode";
const char kStayAliveFlag[] = "/tmp/stay_alive";

std::mutex sVolumeLock;
// The key-repeat thread saves the volume while the main thread may save the
// backlight; each save reads, changes and rewrites the whole file, so two at
// once would undo one another.
std::mutex sSaveLock;
char *sThemePath = nullptr;

// The rules of a press hold for the auto-repeat too: a key held while the
// panel goes off must not undo its mute.
bool volumeKeysAllowed()
{
    if (flag_exists(kKeyTestFlag))
        return false;
    return !screen_panel_off() || flag_exists(kStayAliveFlag);
}

void saveMember(const char *name, int value)
{
    std::lock_guard<std::mutex> lock(sSaveLock);
    if (saveSystemStateKey(name, value) == -1)
        saveSystemState(&gShmInfo, sThemePath);
}

// One step of the volume; at a limit only the message is shown again.
void volumeStep(int direction, bool logSave)
{
    std::lock_guard<std::mutex> lock(sVolumeLock);
    int volume = GetKeyShm(&gShmInfo, SLOT_VOLUME);
    if (direction < 0 && volume <= 0) {
        cmd_run_message_script(kVolumeScript, 0);
        return;
    }
    if (direction > 0 && volume >= kVolumeMax) {
        cmd_run_message_script(kVolumeScript, kVolumeMax);
        return;
    }
    volume += direction;
    SetKeyShm(&gShmInfo, SLOT_VOLUME_CHANGED, 1);
    SetKeyShm(&gShmInfo, SLOT_VOLUME, volume);
    sunxi_set_volume(volume);
    cmd_run_message_script(kVolumeScript, volume);
    if (logSave && direction > 0)
        oprintf("save volume %d to system.json\n", volume);
    saveMember("vol", volume);
}
} // namespace

void volume_keep_theme_path(char *themePath)
{
    sThemePath = themePath;
}

void volume_key(int code, int value)
{
    PressKey key = code == 114 ? PRESS_VOLUME_DOWN : PRESS_VOLUME_UP;
    // The release always counts, whatever state came in between: a press
    // time left behind would repeat the key for ever.
    if (value == 0) {
        press_take(key);
        return;
    }
    if (!volumeKeysAllowed())
        return;
    int direction = code == 114 ? -1 : 1;
    if (direction < 0)
        oprintf("volume down %d\n", GetKeyShm(&gShmInfo, SLOT_VOLUME));
    else
        oprintf("volume up %d\n", GetKeyShm(&gShmInfo, SLOT_VOLUME));
    volumeStep(direction, true);
    press_record(key);
}

void volume_repeat(const PressTimes &times, long now)
{
    long down = times.at[PRESS_VOLUME_DOWN];
    long up = times.at[PRESS_VOLUME_UP];
    bool due = (down != 0 && now - down > kRepeatDelayMs) || (up != 0 && now - up > kRepeatDelayMs);
    if (!due || !volumeKeysAllowed())
        return;
    if (down != 0) {
        if (now - down > kRepeatDelayMs) {
            oprintf("repeat volume down %d\n", GetKeyShm(&gShmInfo, SLOT_VOLUME));
            volumeStep(-1, false);
        }
        return;
    }
    if (up != 0 && now - up > kRepeatDelayMs) {
        oprintf("repeat volume up %d\n", GetKeyShm(&gShmInfo, SLOT_VOLUME));
        volumeStep(1, false);
    }
}

void backlight_step(int code)
{
    int level = GetKeyShm(&gShmInfo, SLOT_BRIGHTNESS);
    if (code == 310) {
        oprintf("brightness down\n");
        if (level <= 0) {
            cmd_run_message_script(kBacklightScript, 0);
            return;
        }
        --level;
    } else {
        oprintf("brightness up\n");
        if (level >= kBacklightMax) {
            cmd_run_message_script(kBacklightScript, kBacklightMax);
            return;
        }
        ++level;
    }
    SetKeyShm(&gShmInfo, SLOT_BRIGHTNESS, level);
    setLCDBrightness(level);
    cmd_run_message_script(kBacklightScript, level);
    saveMember("brightness", level);
}

void volume_apply(int volume)
{
    std::lock_guard<std::mutex> lock(sVolumeLock);
    sunxi_set_volume(volume);
}

void volume_apply_saved()
{
    std::lock_guard<std::mutex> lock(sVolumeLock);
    sunxi_set_volume(GetKeyShm(&gShmInfo, SLOT_VOLUME));
}
