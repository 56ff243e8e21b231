#pragma once
// The hardware test windows. Each reads SDL's events itself, one a frame,
// instead of the event pump's command codes, so that every key of the
// device (the power and volume keys too) and a USB keyboard's keys reach it.
#include "deskui/settings/sd_card_test.h"
#include "deskui/shell/guarded_timer.h"
#include "deskui/shell/window.h"

#include <SDL2/SDL.h>
#include <atomic>

class OrvaniSurface;

// The command code of a key or pad event for the test windows, -1 for none.
int hwTestKeyCode(const SDL_Event &event);
// The keyboard part of that table (-1 for a key without a code); the stick
// calibration window reads its keys through it too.
int hwTestKeyboardCode(SDL_Keycode key);

class HwTestWindow : public OrvanisWindow {
public:
    explicit HwTestWindow(int title) : OrvanisWindow(title, WINDOW_TYPE_HW_TEST) {}
    void quit() override {}
    void init() override {}
    void saveState(cJSON *) override {}
    void restoreState(cJSON *) override {}
    void refresh() override {}
};

// Every key and stick of the device lit as it is pressed; the key daemon
// leaves the volume and power keys alone meanwhile (/tmp/keytestmode, kept
// exactly as long as the window lives). MENU then START leaves; L and R held
// together run the rumble motor.
class KeyTestWindow2 : public HwTestWindow {
public:
    static constexpr int kCodes = 19; // 1..18
    KeyTestWindow2();
    ~KeyTestWindow2() override;
    int eventHandling() override;
    int draw() override;
    // One event; 60 when the window closes.
    int handleEvent(const SDL_Event &event);
    bool pressed(int code) const { return code > 0 && code < kCodes && mPressed[code]; }

private:
    OrvaniSurface *mKeys[kCodes] = {};
    OrvaniSurface *mBackground = nullptr;
    OrvaniSurface *mTipMenu = nullptr;
    OrvaniSurface *mTipStart = nullptr;
    OrvaniSurface *mVibration = nullptr;
    OrvaniSurface *mFn = nullptr;
    int mPressed[kCodes] = {};
    bool mExitArmed = false;
    bool mLHeld = false;
    bool mRHeld = false;
    int mLastHat = -1;
    void motor(bool on);
};

// A plain colour over the whole screen, LEFT and RIGHT for the next; A is a
// pass, B a fail.
class LCDTestWindow : public HwTestWindow {
public:
    LCDTestWindow();
    int eventHandling() override;
    int draw() override;
    int handleEvent(const SDL_Event &event);

private:
    int mColour = 0;
};

// The menu's music at a third, two thirds and the whole of its volume, six
// seconds each; A (once all three played) is a pass, B a fail.
class SoundTestWindow : public HwTestWindow {
public:
    SoundTestWindow();
    ~SoundTestWindow() override;
    int eventHandling() override;
    int draw() override;
    // Sets the volume of a level the timer has moved on to.
    void refresh() override;
    int handleEvent(const SDL_Event &event);
    int steps() const { return mSteps; }
    // A level's end, on SDL's timer thread.
    Uint32 tick(Uint32 interval);
    // A level's time; tests shorten it.
    static Uint32 sStepMs;

private:
    std::atomic<int> mSteps{0};
    int mStepsPlayed = 0;
    GuardedTimer mTimer;
    void playStepVolume();
};

// Seven keys of a USB keyboard in order, twelve seconds each.
class SDLKeyTestWindow : public HwTestWindow {
public:
    SDLKeyTestWindow();
    ~SDLKeyTestWindow() override;
    int eventHandling() override;
    int draw() override;
    int handleEvent(const SDL_Event &event);
    int secondsLeft() const { return mSecondsLeft; }
    // The countdown's second; tests shorten it.
    static Uint32 sSecondMs;

private:
    int mNext = 0;
    std::atomic<int> mSecondsLeft{12};
    GuardedTimer mTimer;
    // A second gone, on SDL's timer thread.
    Uint32 tick(Uint32 interval);
};

// Writes 2 MiB to the card, reads it back from the card and compares.
class SDCardTestWindow : public HwTestWindow {
public:
    SDCardTestWindow();
    ~SDCardTestWindow() override;
    int eventHandling() override;
    int draw() override;
    int handleEvent(const SDL_Event &event);

    SdCardTestProgress mProgress;

private:
    SDL_Thread *mThread = nullptr;
    static int run(void *self);
};
