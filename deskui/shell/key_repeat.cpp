/*
 * Repeats held directions by posting their command codes from a background thread. The event side
 * records press times with update_repeat_key and drops them with reset_repeat_key, while the
 * thread compares them with the clock. Both sides touch the times and counts under one mutex,
 * which exists only between startKeyRepeat and stopKeyRepeat.
 */
#include "deskui/shell/key_repeat.h"

#include "common/logger.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/monotonic.h"

#include <SDL2/SDL.h>

namespace {
constexpr int kCodes = 19;
constexpr uint64_t kFirstRepeatMs = 500;
constexpr uint64_t kNextRepeatMs = 30;
constexpr Uint32 kPaceMs = 100;

// Indexed by command code; a time of 0 means the code is not held.
uint64_t sKeyPressedTime[kCodes];
int sKeyPressedCount[kCodes];
SDL_mutex *sRepeatLock = nullptr;
SDL_cond *sRepeatCond = nullptr;
bool sRepeatThreadRun = false;
SDL_Thread *sRepeatKeyThread = nullptr;

void clearTimes()
{
    for (int i = 0; i < kCodes; ++i) {
        sKeyPressedTime[i] = 0;
        sKeyPressedCount[i] = 0;
    }
}

int check_repeat_thread(void *)
{
    while (true) {
        SDL_LockMutex(sRepeatLock);
        // The wait gives up the mutex while sleeping and holds it again on return, so the run flag
        // and times are read under the lock.
        SDL_CondWaitTimeout(sRepeatCond, sRepeatLock, kPaceMs);
        if (!sRepeatThreadRun) {
            SDL_UnlockMutex(sRepeatLock);
            return 0;
        }
        uint64_t now = monotonicMs();
        bool posted = false;
        for (int code = CODE_UP; code <= CODE_RIGHT; ++code) {
            uint64_t start = sKeyPressedTime[code];
            if (start == 0 || now < start)
                continue;
            uint64_t diff = now - start;
            // The second threshold is below the 100 ms wait, so after the first repeat a timed
            // wake normally posts again.
            uint64_t threshold = sKeyPressedCount[code] == 0 ? kFirstRepeatMs : kNextRepeatMs;
            if (diff > threshold) {
                postCommandEvent(code);
                ++sKeyPressedCount[code];
                oprintf("%ld send repeat key %d, count %d, diff %ld\n", static_cast<long>(now), code,
                        sKeyPressedCount[code], static_cast<long>(diff));
                // Later differences count from this repeat, not from the press.
                sKeyPressedTime[code] = now;
                posted = true;
            }
        }
        SDL_UnlockMutex(sRepeatLock);
        // Played after unlocking, once even if two directions repeat.
        if (posted)
            playKeyClick();
    }
}
} // namespace

void update_repeat_key(int code)
{
    if (code < 0 || code >= kCodes || !sRepeatLock)
        return;
    SDL_LockMutex(sRepeatLock);
    uint64_t now = monotonicMs();
    // The count is left alone; only a reset brings back the long first delay.
    sKeyPressedTime[code] = now;
    SDL_UnlockMutex(sRepeatLock);
    oprintf("set repeat time %ld\n", static_cast<long>(now));
}

void reset_repeat_key()
{
    if (!sRepeatLock) {
        clearTimes();
        oprintf("clear repeat time\n");
        return;
    }
    SDL_LockMutex(sRepeatLock);
    clearTimes();
    SDL_CondSignal(sRepeatCond);
    SDL_UnlockMutex(sRepeatLock);
    oprintf("clear repeat time\n");
}

void startKeyRepeat()
{
    reset_repeat_key();
    sRepeatLock = SDL_CreateMutex();
    sRepeatCond = SDL_CreateCond();
    // Must be set before the thread starts, or it would exit at its first wake.
    sRepeatThreadRun = true;
    oprintf("init check_repeat_thread\n");
    sRepeatKeyThread = SDL_CreateThread(check_repeat_thread, "repeatkey", nullptr);
}

void stopKeyRepeat()
{
    if (!sRepeatLock)
        return;
    SDL_LockMutex(sRepeatLock);
    sRepeatThreadRun = false;
    SDL_CondSignal(sRepeatCond);
    SDL_UnlockMutex(sRepeatLock);
    // The thread must have ended before its condition and mutex are destroyed.
    if (sRepeatKeyThread)
        SDL_WaitThread(sRepeatKeyThread, nullptr);
    sRepeatKeyThread = nullptr;
    oprintf("deinit check_repeat_thread\n");
    SDL_DestroyCond(sRepeatCond);
    SDL_DestroyMutex(sRepeatLock);
    sRepeatCond = nullptr;
    sRepeatLock = nullptr;
}
