/*
 * Opens the joysticks SDL reports into a global array and closes them again.
 */
#include "deskui/shell/joystick.h"

#include "common/logger.h"

SDL_Joystick *gJoystick[kMaxJoysticks] = {};

void initJoyStick()
{
    int count = SDL_NumJoysticks();
    oprintf("num of joysticks %d\n", count);
    // The slots are cleared without closing them, so closeJoyStick has to run before a second call
    // or the open handles are lost.
    for (SDL_Joystick *&slot : gJoystick)
        slot = nullptr;
    for (int i = 0; i < count && i < kMaxJoysticks; ++i) {
        // A joystick that fails to open leaves a null slot, and the others are still tried.
        gJoystick[i] = SDL_JoystickOpen(i);
        if (gJoystick[i])
            oprintf("opened joystick name[%d]: %s, number of axes: %d, number of buttons: %d, number of balls: %d\n",
                    i, SDL_JoystickName(gJoystick[i]) ? SDL_JoystickName(gJoystick[i]) : "", SDL_JoystickNumAxes(gJoystick[i]),
                    SDL_JoystickNumButtons(gJoystick[i]), SDL_JoystickNumBalls(gJoystick[i]));
        else
            oprintf("open joystick fail: %s\n", SDL_GetError());
    }
}

void closeJoyStick()
{
    for (SDL_Joystick *&slot : gJoystick) {
        if (slot) {
            SDL_JoystickClose(slot);
            // Clearing the slot makes a second close harmless.
            slot = nullptr;
        }
    }
}
