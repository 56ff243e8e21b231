#include "deskui/shell/guarded_timer.h"

#include "common/logger.h"

#include <map>
#include <mutex>

std::atomic<void (*)()> GuardedTimer::sFiringHook{nullptr};

namespace {
// The callbacks by key. A callback runs with the lock held, so stop(), which
// takes it to remove the callback, waits for one that is running. SDL runs
// every timer on its one thread, so the lock keeps no two callbacks apart.
struct TimerTable {
    std::mutex lock;
    std::map<uintptr_t, GuardedTimer::Callback> callbacks;
    uintptr_t lastKey = 0;
};

TimerTable &table()
{
    // Never destroyed: a firing at exit still finds it.
    static TimerTable *callbacks = new TimerTable;
    return *callbacks;
}

Uint32 fire(Uint32 interval, void *param)
{
    if (void (*hook)() = GuardedTimer::sFiringHook.load())
        hook();
    TimerTable &timers = table();
    std::lock_guard<std::mutex> hold(timers.lock);
    auto found = timers.callbacks.find(reinterpret_cast<uintptr_t>(param));
    if (found == timers.callbacks.end())
        return 0;
    return found->second(interval);
}
} // namespace

bool GuardedTimer::start(Uint32 intervalMs, Callback callback)
{
    stop();
    TimerTable &timers = table();
    {
        std::lock_guard<std::mutex> hold(timers.lock);
        mKey = ++timers.lastKey;
        timers.callbacks[mKey] = std::move(callback);
    }
    mId = SDL_AddTimer(intervalMs, fire, reinterpret_cast<void *>(mKey));
    if (mId == 0) {
        oprintf("SDL_AddTimer: %s\n", SDL_GetError());
        stop();
        return false;
    }
    return true;
}

void GuardedTimer::stop()
{
    if (mKey == 0)
        return;
    Callback gone;
    {
        TimerTable &timers = table();
        std::lock_guard<std::mutex> hold(timers.lock);
        auto found = timers.callbacks.find(mKey);
        if (found != timers.callbacks.end()) {
            gone = std::move(found->second);
            timers.callbacks.erase(found);
        }
    }
    if (mId)
        SDL_RemoveTimer(mId);
    mId = 0;
    mKey = 0;
}
