#pragma once
// An SDL timer whose callback may use an object that can be deleted, such as
// the window that started it. SDL_RemoveTimer neither waits for a callback
// that is already running nor keeps one from starting just after it
// returns; stop() does both, so the owner may go as soon as it returns.
#include <SDL2/SDL.h>
#include <atomic>
#include <cstdint>
#include <functional>

class GuardedTimer {
public:
    // Runs on SDL's timer thread with the interval and returns the next one,
    // 0 to end. It must not wait for the user-interface thread (whose stop()
    // may be waiting for it) nor start or stop a timer itself.
    using Callback = std::function<Uint32(Uint32 interval)>;

    GuardedTimer() = default;
    GuardedTimer(const GuardedTimer &) = delete;
    GuardedTimer &operator=(const GuardedTimer &) = delete;
    ~GuardedTimer() { stop(); }

    // Starts the timer, ending the one it ran before; false (logged) when
    // SDL cannot add one.
    bool start(Uint32 intervalMs, Callback callback);
    // Ends the timer; returns once its callback is not running, and it does
    // not run again.
    void stop();
    bool started() const { return mKey != 0; }

    // Tests: called on the timer thread each time a guarded timer fires,
    // before its callback is reached, so a test can hold a firing there.
    static std::atomic<void (*)()> sFiringHook;

private:
    // SDL gets this key, never a pointer: a firing that starts after stop()
    // finds nothing under it.
    uintptr_t mKey = 0;
    SDL_TimerID mId = 0;
};
