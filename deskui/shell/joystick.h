#pragma once
#include <SDL2/SDL.h>

constexpr int kMaxJoysticks = 16;
extern SDL_Joystick *gJoystick[kMaxJoysticks];

// Opens every joystick SDL knows (at most 16), logging each.
void initJoyStick();
void closeJoyStick();
