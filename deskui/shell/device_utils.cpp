/*
 * Opens the audio mixer and drives small hardware controls by writing short texts to system files.
 * The rumble test and the key click work with SDL timers: set_rumble_level starts a pulse that
 * turn_off_rumble ends, and global_play_set_sound is itself a timer callback. openMixerOutput
 * remembers between calls whether it fell back to the dummy driver, so calls to it must not
 * overlap.
 */
#include "deskui/shell/device_utils.h"
#include "deskui/shell/background_music.h"
#include "deskui/shell/event_pump.h"

#include "common/environment.h"
#include "common/file_helpers.h"
#include "common/logger.h"
#include "common/settings_store.h"
#include "deskui/shell/theme.h"

#include <SDL2/SDL_mixer.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/time.h>

namespace {
SDL_TimerID sRumbleOffTimer = 0;

float readMhz(const char *path)
{
    FILE *fp = fopen(path, "r");
    if (!fp)
        return 0.0f;
    char line[128] = "";
    if (!fgets(line, sizeof line, fp))
        line[0] = '\0';
    fclose(fp);
    // cpufreq reports kHz, so 1416000 becomes 1416; an empty file gives 0.
    return static_cast<float>(atol(line) * 0.001);
}
} // namespace

const char *motorVoltageForLevel(int level)
{
    // Level 0 still names a voltage, not an empty text; at the other end, 5 and above share the
    // highest one.
    if (level <= 0)
        return "500000";
    switch (level) {
    case 1: return "2000000";
    case 2: return "2500000";
    case 3: return "3000000";
    case 4: return "3300000";
    default: return "3500000";
    }
}

namespace {
// The dummy driver stands in for a missing sound card, and the driver the
// run had chosen before it.
bool sOnDummyDriver = false;
bool sHadDriver = false;
std::string sDriverBefore;
} // namespace

int openMixerOutput(int rate)
{
    if (sOnDummyDriver) {
        // SDL reads the driver name when its audio part starts, so that part is shut down before
        // the variable changes.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (sHadDriver)
            setEnvironment("SDL_AUDIODRIVER", sDriverBefore.c_str());
        else
            unsetEnvironment("SDL_AUDIODRIVER");
        sOnDummyDriver = false;
    }
    if (Mix_OpenAudio(rate, AUDIO_S16SYS, kMixerChannels, kMixerChunk) == 0)
        return 0;
    if (!getenv("ORVANI_SANDBOX"))
        return -1;
    oprintf("Mix_OpenAudio: %s, trying the dummy audio driver\n", Mix_GetError());
    const char *driver = getenv("SDL_AUDIODRIVER");
    sHadDriver = driver != nullptr;
    // Copied, because the pointer from getenv may not survive the change of the variable below.
    // sHadDriver keeps an unset variable apart from an empty one.
    sDriverBefore = driver ? driver : "";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    setEnvironment("SDL_AUDIODRIVER", "dummy");
    sOnDummyDriver = true;
    return Mix_OpenAudio(rate, AUDIO_S16SYS, kMixerChannels, kMixerChunk);
}

Uint32 global_play_set_sound(Uint32, void *)
{
    // On SDL's timer thread, while a theme switch may replace the click.
    std::lock_guard<std::mutex> hold(gMixerLock);
    oprintf("global_play_set_sound %p\n", static_cast<void *>(gKeyChunk));
    if (gKeyChunk && smixeropend) {
        // Stops a click that is still sounding and frees every channel for the new one; music is
        // not on a channel and plays on.
        Mix_HaltChannel(-1);
        if (Mix_PlayChannel(-1, gKeyChunk, 0) == -1)
            oprintf("Mix_PlayChunk: %s\n", Mix_GetError());
    }
    return 0;
}

void set_bgm_volume(int volume)
{
    setMusicVolume(volume * 64 / 20);
}

Uint32 turn_off_rumble(Uint32, void *)
{
    write2File("/sys/class/gpio/gpio227/value", "0");
    oprintf("turn off rumble test\n");
    return 0;
}

int set_rumble_level(int level)
{
    oprintf("set_rumble_level:%d\n", level);
    // An off timer left from the previous pulse would otherwise cut this one short.
    if (sRumbleOffTimer)
        SDL_RemoveTimer(sRumbleOffTimer);
    // The strength comes from the stored setting and level is only logged, so a caller stores the
    // new level first.
    write2File("/sys/class/motor/voltage", motorVoltageForLevel(GetKeyShm(&gShmInfo, SLOT_RUMBLE_LEVEL)));
    sRumbleOffTimer = SDL_AddTimer(200, turn_off_rumble, nullptr);
    // The motor is switched on only once the timer that stops it exists; otherwise it would run
    // on.
    if (sRumbleOffTimer) {
        write2File("/sys/class/gpio/gpio227/value", "1");
        oprintf("turn on rumble test\n");
    }
    return 0;
}

int set_led_brightness(int level)
{
    SetKeyShm(&gShmInfo, SLOT_LED_VALUE, level);
    // With the switch on, level 7 gives 28 and anything from 10 up gives 40; with it off the scale
    // is 0, though the level stays stored.
    int scale = GetKeyShm(&gShmInfo, SLOT_LED_SWITCH) >= 1 ? (level < 10 ? level : 10) * 4 : 0;
    std::string text = std::to_string(scale);
    oprintf("setLEDScaleMax:%s\n", text.c_str());
    FILE *fp = fopen("/sys/class/led_anim/max_scale", "w");
    if (fp) {
        fputs(text.c_str(), fp);
        fclose(fp);
    }
    return 1;
}

long long systemms()
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    // Widened before multiplying, so the milliseconds fit even where time_t has 32 bits.
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

float getCpuMaxSpeed()
{
    return readMhz("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
}

float getCpuSpeed()
{
    return readMhz("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_cur_freq");
}
