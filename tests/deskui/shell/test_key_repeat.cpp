// Held directions are forgotten only by a reset (the timing of a repeat is
// in test_sound_and_repeat.cpp).
#include "shell_test_env.h"

#include "deskui/shell/command_codes.h"
#include "deskui/shell/key_repeat.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Seen {
    int code;
    Uint32 at;
};

std::vector<Seen> repeatsFor(Uint32 ms, Uint32 since)
{
    std::vector<Seen> seen;
    Uint32 end = SDL_GetTicks() + ms;
    while (SDL_GetTicks() < end) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_USEREVENT)
                seen.push_back({event.user.code, SDL_GetTicks() - since});
        SDL_Delay(5);
    }
    return seen;
}

TEST(KeyRepeatHeld, OnlyAResetClearsADirection)
{
    // A stick pushed up and swung right without passing the centre: both
    // directions stay held and repeat.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    startKeyRepeat();
    update_repeat_key(CODE_UP);
    update_repeat_key(CODE_RIGHT);
    std::vector<Seen> seen = repeatsFor(1500, SDL_GetTicks());
    bool up = false, right = false;
    for (const Seen &s : seen) {
        up = up || s.code == CODE_UP;
        right = right || s.code == CODE_RIGHT;
    }
    EXPECT_TRUE(up);
    EXPECT_TRUE(right);
    stopKeyRepeat();
}

} // namespace
