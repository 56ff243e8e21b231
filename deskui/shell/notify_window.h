#pragma once
#include "deskui/shell/float_window.h"

#include <SDL2/SDL.h>
#include <string>

// A message with one button that closes on A, on B (whatever the confirm
// swap says) or by itself after five seconds.
class NotifyWindow : public FloatWindow {
public:
    // callback runs on SDL's timer thread at each time-out; may be null.
    NotifyWindow(const char *message, const char *button, void (*callback)());
    ~NotifyWindow() override;

    int eventHandling() override;
    int draw() override;
    // The snapshot, then the time-out timer.
    void init() override;

    int handleCode(int code);

    // The time-out; tests shorten it.
    static Uint32 sTimeoutMs;

private:
    std::string mMessage;
    std::string mButton;
    SDL_TimerID mTimer = 0;
    OrvaniSurface *mPanel;
    OrvaniSurface *mButtonImage;
    void (*mCallback)();

    static Uint32 timedOut(Uint32 interval, void *callback);
};
