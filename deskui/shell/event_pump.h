#pragma once
#include "deskui/shell/window.h"

#include <SDL2/SDL.h>
#include <atomic>

// Chord, latch and timing state of the pump (user-interface thread only).
extern bool startpressed;
extern bool selectpressed;
extern bool ladjusted;
extern bool radjusted;
extern int s_lastGrab;
extern bool s_lastPressed[9]; // stick direction latches by code 5..8
extern Uint32 powerpressedms;
// The menu's power-off dialog or progress dialog is showing.
extern std::atomic<bool> sPoweroffdialogshow;
// The audio mixer is open; the key click and the audio re-open test it.
extern std::atomic<bool> smixeropend;

// Takes at most one event off SDL's queue and returns its command code
// (0 when there was none or it means nothing). out receives the raw event.
// Never blocks.
int wait_event(SDL_Event *out);

// Plays the key click when it is on, loaded and the mixer is open. Safe from
// the key repeat thread.
void playKeyClick();

// Builds the power-off confirm dialog when the power key is held.
extern OrvanisWindow *(*gBuildPoweroffDialog)();

// Forgets every chord and latch (tests, and the grab changes).
void resetEventPumpState();

// Mixer parameters of the menu.
constexpr int kMixerRate = 44100;
constexpr int kMixerChannels = 2;
constexpr int kMixerChunk = 64;
