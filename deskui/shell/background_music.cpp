/*
 * Each function takes gMixerLock for itself, so restoreBackgroundMusic must call the others
 * without holding it, as a std::mutex cannot be locked twice.
 */
#include "deskui/shell/background_music.h"

#include "common/settings_store.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/theme.h"

#include <SDL2/SDL_mixer.h>
#include <mutex>

void restartBackgroundMusic()
{
    std::lock_guard<std::mutex> hold(gMixerLock);
    if (smixeropend && gBGMMusic)
        Mix_PlayMusic(gBGMMusic, -1);
}

void pauseBackgroundMusic()
{
    std::lock_guard<std::mutex> hold(gMixerLock);
    if (smixeropend)
        Mix_PauseMusic();
}

void setMusicVolume(int volume)
{
    std::lock_guard<std::mutex> hold(gMixerLock);
    if (smixeropend)
        Mix_VolumeMusic(volume);
}

int restoreBackgroundMusic()
{
    // Multiplying first matters: setting 7 gives 448 / 20 = 22, where 7 / 20 would already be 0.
    int volume = GetKeyShm(&gShmInfo, SLOT_BGM_VOLUME) * 64 / 20;
    restartBackgroundMusic();
    setMusicVolume(volume);
    return volume;
}
