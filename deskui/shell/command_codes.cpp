/*
 * Wraps a code in an SDL user event; a filtered event counts as refused.
 */
#include "deskui/shell/command_codes.h"

#include <SDL2/SDL.h>

int postCommandEvent(int code)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_USEREVENT;
    event.user.code = code;
    return SDL_PushEvent(&event) == 1 ? 0 : -1;
}
