#pragma once
// A flag a worker thread sets while a long job runs and clears as its last
// act, which another thread can wait on with a time limit: a progress screen
// paced at a frame every 100 ms leaves the moment its job ends, not at its
// next frame.
#include <atomic>
#include <condition_variable>
#include <mutex>

class BusyFlag {
public:
    explicit BusyFlag(bool busy = false) : mBusy(busy) {}
    BusyFlag(const BusyFlag &) = delete;
    BusyFlag &operator=(const BusyFlag &) = delete;

    BusyFlag &operator=(bool busy)
    {
        set(busy);
        return *this;
    }
    operator bool() const { return mBusy.load(); }
    void set(bool busy);
    // True once the flag is clear: at once, or within ms milliseconds.
    bool waitClearFor(int ms) const;

private:
    std::atomic<bool> mBusy;
    mutable std::mutex mLock;
    mutable std::condition_variable mCleared;
};
