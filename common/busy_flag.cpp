#include "common/busy_flag.h"

#include <chrono>

void BusyFlag::set(bool busy)
{
    if (busy) {
        mBusy = true;
        return;
    }
    {
        // Cleared under the lock, so a waiter between its look at the flag
        // and its sleep cannot miss the wake-up.
        std::lock_guard<std::mutex> hold(mLock);
        mBusy = false;
    }
    mCleared.notify_all();
}

bool BusyFlag::waitClearFor(int ms) const
{
    std::unique_lock<std::mutex> hold(mLock);
    return mCleared.wait_for(hold, std::chrono::milliseconds(ms > 0 ? ms : 0), [this] { return !mBusy.load(); });
}
