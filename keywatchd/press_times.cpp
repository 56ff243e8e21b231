/*
 * Keeps the press times under one lock and wakes a waiting thread when a press is first recorded.
 */
#include "press_times.h"

#include "clock.h"

#include <condition_variable>
#include <mutex>

namespace {
std::mutex sPressLock;
std::condition_variable sPressed;
PressTimes sTimes = {};

bool anyPressed()
{
    for (long at : sTimes.at)
        if (at != 0)
            return true;
    return false;
}
} // namespace

void press_record(PressKey key)
{
    std::lock_guard<std::mutex> lock(sPressLock);
    // Auto-repeat must not move the time: pressed at 1000 ms, a key still counts as held for 1500
    // ms at 2500.
    if (sTimes.at[key] == 0) {
        sTimes.at[key] = clock_now_ms();
        sPressed.notify_all();
    }
}

long press_take(PressKey key)
{
    std::lock_guard<std::mutex> lock(sPressLock);
    long at = sTimes.at[key];
    sTimes.at[key] = 0;
    return at;
}

void press_clear_all()
{
    std::lock_guard<std::mutex> lock(sPressLock);
    sTimes = PressTimes{};
}

PressTimes press_snapshot()
{
    std::lock_guard<std::mutex> lock(sPressLock);
    return sTimes;
}

void press_wait_for_any()
{
    std::unique_lock<std::mutex> lock(sPressLock);
    // The key may be released before the caller takes its snapshot, which can then hold only
    // zeros.
    sPressed.wait(lock, anyPressed);
}
