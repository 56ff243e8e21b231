// The sound and USB keyboard tests close while their timers fire on SDL's
// timer thread: a firing that has started when the window goes, or that
// runs while it is being deleted, must not reach the deleted window. Built
// with AddressSanitizer or ThreadSanitizer, a window reached after its
// deletion ends the program.
#include "deskui/settings/hw_test_windows.h"
#include "deskui/shell/guarded_timer.h"
#include "shell_test_env.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {
using namespace std::chrono_literals;

// What a test waits for never takes this long unless something is wrong.
constexpr auto kGiveUp = 60s;

struct TimerWindow {
    const char *name;
    std::function<HwTestWindow *()> open;
    // True once the window's timer has fired at least once.
    std::function<bool(HwTestWindow *)> fired;
};

const TimerWindow kWindows[] = {
    {"sound test", [] { return new SoundTestWindow; },
     [](HwTestWindow *window) { return static_cast<SoundTestWindow *>(window)->steps() > 0; }},
    {"USB keyboard test", [] { return new SDLKeyTestWindow; },
     [](HwTestWindow *window) { return static_cast<SDLKeyTestWindow *>(window)->secondsLeft() < 12; }},
};

class HwTestTimers : public testing::Test {
protected:
    void SetUp() override
    {
        SoundTestWindow::sStepMs = 1;
        SDLKeyTestWindow::sSecondMs = 1;
    }
    void TearDown() override
    {
        GuardedTimer::sFiringHook = nullptr;
        SoundTestWindow::sStepMs = 6000;
        SDLKeyTestWindow::sSecondMs = 1000;
        shelltest::emptyEventQueue();
    }
};

// Returns once every firing that had started on SDL's timer thread is over:
// the thread runs one callback at a time, so a new timer's first firing
// comes after them.
void waitForTheTimerThread()
{
    std::mutex lock;
    std::condition_variable changed;
    bool fired = false;
    GuardedTimer probe;
    ASSERT_TRUE(probe.start(1, [&](Uint32) {
        std::lock_guard<std::mutex> hold(lock);
        fired = true;
        changed.notify_all();
        return Uint32(0);
    }));
    std::unique_lock<std::mutex> hold(lock);
    ASSERT_TRUE(changed.wait_for(hold, kGiveUp, [&] { return fired; })) << "the timer thread is stuck";
}

// One firing held on the timer thread just before it reaches its window.
struct HeldFiring {
    std::mutex lock;
    std::condition_variable changed;
    bool armed = false;
    bool entered = false;
    bool released = false;
};
HeldFiring sHeld;

void holdTheArmedFiring()
{
    std::unique_lock<std::mutex> hold(sHeld.lock);
    if (!sHeld.armed)
        return;
    sHeld.armed = false;
    sHeld.entered = true;
    sHeld.changed.notify_all();
    sHeld.changed.wait(hold, [] { return sHeld.released; });
}

TEST_F(HwTestTimers, AFiringUnderWayWhenTheWindowClosesDoesNotReachIt)
{
    for (const TimerWindow &kind : kWindows) {
        SCOPED_TRACE(kind.name);
        {
            std::lock_guard<std::mutex> hold(sHeld.lock);
            sHeld.armed = true;
            sHeld.entered = sHeld.released = false;
        }
        GuardedTimer::sFiringHook = holdTheArmedFiring;
        HwTestWindow *window = kind.open();
        {
            std::unique_lock<std::mutex> hold(sHeld.lock);
            ASSERT_TRUE(sHeld.changed.wait_for(hold, kGiveUp, [] { return sHeld.entered; }))
                << "the window's timer never fired";
        }
        // Closed while SDL has already taken the firing on.
        delete window;
        {
            std::lock_guard<std::mutex> hold(sHeld.lock);
            sHeld.released = true;
            sHeld.changed.notify_all();
        }
        waitForTheTimerThread();
        GuardedTimer::sFiringHook = nullptr;
        shelltest::emptyEventQueue();
    }
}

// Firings drawn out on the timer thread, so that closing the window at a
// varying point after one has been seen lands in a firing as often as not.
void drawOutTheFiring()
{
    for (int turn = 0; turn < 1000; ++turn)
        std::this_thread::yield();
}

TEST_F(HwTestTimers, ClosingAtAnyPointOfTheFirings)
{
    GuardedTimer::sFiringHook = drawOutTheFiring;
    unsigned turns = 12345;
    for (const TimerWindow &kind : kWindows) {
        SCOPED_TRACE(kind.name);
        for (int round = 0; round < 200; ++round) {
            HwTestWindow *window = kind.open();
            auto giveUp = std::chrono::steady_clock::now() + kGiveUp;
            while (!kind.fired(window) && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
            ASSERT_TRUE(kind.fired(window)) << "round " << round << ": the window's timer never fired";
            turns = turns * 1103515245 + 12345;
            for (unsigned turn = turns % 2000; turn > 0; --turn)
                std::this_thread::yield();
            delete window;
            shelltest::emptyEventQueue();
        }
    }
    waitForTheTimerThread();
}
} // namespace
