// The guarded timer: stop() returns only once a callback that is running has
// returned, so its owner can go at once; a callback that starts after it is
// not run.
#include "deskui/shell/guarded_timer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {
using namespace std::chrono_literals;

TEST(GuardedTimer, StopWaitsForTheRunningCallback)
{
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    std::atomic<bool> returned{false};
    GuardedTimer timer;
    ASSERT_TRUE(timer.start(1, [&](Uint32) {
        {
            std::lock_guard<std::mutex> hold(lock);
            entered = true;
            changed.notify_all();
        }
        // Long beside a stop() that does not wait, however busy the machine.
        for (int turn = 0; turn < 100000; ++turn)
            std::this_thread::yield();
        returned = true;
        return Uint32(0);
    }));
    {
        std::unique_lock<std::mutex> hold(lock);
        ASSERT_TRUE(changed.wait_for(hold, 60s, [&] { return entered; })) << "the timer never fired";
    }
    timer.stop();
    EXPECT_TRUE(returned) << "stop() returned while the callback ran";
    EXPECT_FALSE(timer.started());
}

TEST(GuardedTimer, ACallbackGoesWithItsTimer)
{
    std::atomic<int> firstRuns{0};
    std::atomic<int> secondRuns{0};
    GuardedTimer timer;
    ASSERT_TRUE(timer.start(1, [&](Uint32 interval) {
        ++firstRuns;
        return interval;
    }));
    // A new start ends the timer before it.
    ASSERT_TRUE(timer.start(1, [&](Uint32 interval) {
        ++secondRuns;
        return interval;
    }));
    int firstAtRestart = firstRuns;
    auto giveUp = std::chrono::steady_clock::now() + 60s;
    while (secondRuns < 3 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    ASSERT_GE(secondRuns, 3);
    EXPECT_EQ(firstRuns, firstAtRestart);
    timer.stop();
    int secondAtStop = secondRuns;
    // Another timer's firings pass; the stopped one stays still meanwhile.
    std::atomic<int> probeRuns{0};
    GuardedTimer probe;
    probe.start(1, [&](Uint32 interval) { return ++probeRuns < 3 ? interval : 0; });
    while (probeRuns < 3 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    ASSERT_EQ(probeRuns, 3);
    EXPECT_EQ(secondRuns, secondAtStop);
}
} // namespace
