#pragma once
// The menu's background music (the theme's gBGMMusic). Every call holds
// gMixerLock, as every mixer call of the menu does on any thread, and does
// nothing while the mixer is closed (an output change that did not reopen
// it, smixeropend false).

// Plays the music from its start, looping.
void restartBackgroundMusic();
void pauseBackgroundMusic();
// The mixer's music volume, 0..128.
void setMusicVolume(int volume);
// Plays the music from its start at the music volume setting (slot 5, 0..20),
// as the menu's start and the end of the sound test leave it; the mixer
// volume that setting gave, 0..128.
int restoreBackgroundMusic();
