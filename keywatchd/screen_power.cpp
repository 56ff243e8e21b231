/*
 * Moves the screen between its power states from two sides: input and short power presses light or
 * toggle it, while an endless loop steps it down after idle time. Dimming and turning the panel
 * off change the state under the state lock, release it, and do the slow hardware work with the
 * transition lock still held, so readers of the state wait only briefly. An idle step that finds
 * the state or the activity time changed gives up. The Wi-Fi result saved at panel-off tells a
 * later panel-on or suspend whether to bring the network back.
 */
#include "screen_power.h"

#include "clock.h"
#include "commands.h"
#include "key_combo.h"
#include "key_events.h"
#include "suspend.h"
#include "volume_keys.h"
#include "wifi_control.h"

#include "common/device_control.h"
#include "common/logger.h"
#include "common/process_lookup.h"
#include "common/settings_store.h"

#include <mutex>

namespace {
constexpr long kPanelOffDelayMs = 60000;
constexpr long kSuspendDelayMs = 10000;
constexpr long kWakeReleaseMs = 50;
constexpr int kLedOn = 1;
constexpr int kLedOff = 5;
constexpr int kStatusLogPasses = 30;

// Lock order: the transition lock, then the state lock.
std::mutex sTransitionLock;
std::mutex sStateLock;
int sPowerState = POWER_ON;
long sLastActivity = 0;
long sLastWake = 0;
// Under the transition lock.
bool sWifiWasUp = false;

void setLedEffect(int effect)
{
    if (setLEDEffectLR(effect) != 0)
        oprintf("set led effect %d failed\n", effect);
}

void setRawBacklight(int raw)
{
    if (setLCDBrightnessRaw(raw) != 0)
        oprintf("set raw backlight %d failed\n", raw);
}

// Panel off after the power key: the sound stays for a /tmp/stay_alive user.
void powerKeyPanelOff()
{
    if (!flag_exists(STAY_ALIVE_FLAG))
        volume_apply(0);
    setRawBacklight(0);
    setLedEffect(kLedOff);
    sWifiWasUp = stop_wifi();
    flag_create(SYSTEM_SUSPEND_FLAG);
}

// Serves both ways the panel goes off, by key and by idle time. Wi-Fi is restarted only if the
// last panel-off recorded it as up.
void panelOn()
{
    volume_apply_saved();
    setLCDBrightness(GetKeyShm(&gShmInfo, SLOT_BRIGHTNESS));
    setLedEffect(kLedOn);
    flag_remove(SYSTEM_SUSPEND_FLAG);
    if (sWifiWasUp)
        restart_wifi();
}

// Each idle step takes the transition only when, under the lock, the state is
// still the one it saw and no input came since: a key pressed meanwhile wins.
bool commitIdleStep(int from, int to, long delay, long *now, long *last)
{
    std::lock_guard<std::mutex> lock(sStateLock);
    *now = clock_now_ms();
    *last = sLastActivity;
    if (sPowerState != from || *now - sLastActivity <= delay)
        return false;
    sPowerState = to;
    // The next delay starts here: the 10 s before a suspend count from the panel going off, not
    // from the last key.
    sLastActivity = *now;
    return true;
}

void dimByIdle(long delay)
{
    std::lock_guard<std::mutex> transition(sTransitionLock);
    long now, last;
    if (!commitIdleStep(POWER_ON, POWER_DIMMED, delay, &now, &last))
        return;
    oprintf("dim lcd now(%ld)-last(%ld)=%ld", now, last, now - last);
    setRawBacklight(1);
}

void panelOffByIdle(long delay)
{
    std::lock_guard<std::mutex> transition(sTransitionLock);
    // While mplayer runs the screen stays dimmed and the idle time starts afresh, so this check
    // comes round again after another full delay.
    if (check_process_exist("mplayer", 0, 0) > 0) {
        std::lock_guard<std::mutex> lock(sStateLock);
        long now = clock_now_ms();
        if (sPowerState != POWER_DIMMED || now - sLastActivity <= delay)
            return;
        oprintf("do not turn off lcd as mplayer is running. now(%ld)-last(%ld)=%ld", now, sLastActivity,
                now - sLastActivity);
        sLastActivity = now;
        return;
    }
    long now, last;
    if (!commitIdleStep(POWER_DIMMED, POWER_PANEL_OFF, delay, &now, &last))
        return;
    oprintf("turn off lcd now(%ld)-last(%ld)=%ld", now, last, now - last);
    flag_create(SYSTEM_SUSPEND_FLAG);
    volume_apply(0);
    setRawBacklight(0);
    setLedEffect(kLedOff);
    sWifiWasUp = stop_wifi();
}

void suspendByIdle(long delay)
{
    std::lock_guard<std::mutex> transition(sTransitionLock);
    long now, last;
    {
        std::lock_guard<std::mutex> lock(sStateLock);
        now = clock_now_ms();
        last = sLastActivity;
        if (sPowerState != POWER_PANEL_OFF || now - last <= delay)
            return;
    }
    // The state lock is not held across the suspend, so input events can still note activity. The
    // state itself cannot change meanwhile, because the other code that changes it waits for the
    // transition lock.
    if (suspend_device(now, last, sWifiWasUp) != 0) {
        // Not a wake-up: the panel stays off and the next try comes after
        // the same idle time again.
        std::lock_guard<std::mutex> lock(sStateLock);
        sLastActivity = clock_now_ms();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(sStateLock);
        sPowerState = POWER_ON;
        // Stamped after the whole resume, Bluetooth restart included, so a power key release that
        // was waiting for the transition lock is measured from the end of the resume and not from
        // the wake-up itself.
        sLastActivity = sLastWake = clock_now_ms();
    }
    flag_remove(SYSTEM_SUSPEND_FLAG);
}
} // namespace

void screen_note_activity(int type, int code, int value)
{
    int state;
    {
        std::lock_guard<std::mutex> lock(sStateLock);
        state = sPowerState;
        sLastActivity = clock_now_ms();
    }
    if (state != POWER_DIMMED) {
        oprintf("key %d %d %d , postpone dimmed state\n", type, code, value);
        return;
    }
    oprintf("key %d %s , quit dimmed state\n", code, value ? "down" : "up");
    // The state lock was let go first because the transition lock must be taken before it. The
    // state may have changed during the wait, so it is checked again: if the panel went off
    // meanwhile, the backlight must stay off.
    std::lock_guard<std::mutex> transition(sTransitionLock);
    {
        std::lock_guard<std::mutex> lock(sStateLock);
        if (sPowerState != POWER_DIMMED)
            return;
        sPowerState = POWER_ON;
    }
    setLCDBrightness(GetKeyShm(&gShmInfo, SLOT_BRIGHTNESS));
}

bool screen_panel_off()
{
    std::lock_guard<std::mutex> lock(sStateLock);
    return sPowerState == POWER_PANEL_OFF;
}

void screen_power_key_short_press()
{
    std::lock_guard<std::mutex> transition(sTransitionLock);
    int from;
    {
        std::lock_guard<std::mutex> lock(sStateLock);
        // Read once both locks are held, so time spent waiting for a resume is included. With a
        // wake stamped at 100000, a release handled at 100040 is ignored, while one at 100060
        // turns the panel off.
        long now = clock_now_ms();
        from = sPowerState;
        sLastActivity = now;
        if (from == POWER_PANEL_OFF) {
            oprintf("power key up, turn on lcd\n");
            sPowerState = POWER_ON;
        } else if (now - sLastWake <= kWakeReleaseMs) {
            // The release of the press that woke the device.
            oprintf("power key up have been ignored, now(%ld)-lastwake(%ld)=%ld\n", now, sLastWake,
                    now - sLastWake);
            return;
        } else {
            oprintf("power key up, turn off lcd\n");
            sPowerState = POWER_PANEL_OFF;
        }
    }
    if (from == POWER_PANEL_OFF)
        panelOn();
    else
        powerKeyPanelOff();
}

void sleep_thread()
{
    {
        std::lock_guard<std::mutex> lock(sStateLock);
        sPowerState = POWER_ON;
        sLastActivity = clock_now_ms();
    }
    bool grabWas = false;
    for (long pass = 0;; ++pass) {
        clock_sleep_scaled_ms(1000);
        bool grab = flag_exists(INPUT_GRAB_FLAG);
        if (grab != grabWas) {
            key_events_note_grab_change();
            oprintf("input grab %s\n", grab ? "taken" : "released");
        }
        grabWas = grab;

        int dimTime, state;
        long last;
        {
            // This snapshot only chooses a step. It may be stale by the time the step runs, which
            // is why each step checks the state and the idle time again under the locks.
            std::lock_guard<std::mutex> lock(sStateLock);
            dimTime = GetKeyShm(&gShmInfo, SLOT_DIM_TIME);
            state = sPowerState;
            last = sLastActivity;
        }
        // A dim time of 30 gives 30000 ms before scaling. A dim time of 0 or less gives -1 for
        // this delay and the next, and the tests below then skip dimming and the idle panel-off.
        // The suspend delay has no such switch, so a panel turned off by the power key can still
        // lead to a suspend.
        long dimDelay = dimTime > 0 ? clock_scaled_ms(dimTime * 1000L) : -1;
        long offDelay = dimTime > 0 ? clock_scaled_ms(kPanelOffDelayMs) : -1;
        long suspendDelay = clock_scaled_ms(kSuspendDelayMs);
        long now = clock_now_ms();
        bool stayAlive = flag_exists(STAY_ALIVE_FLAG);
        load_hotkey_combo();
        long idle = now - last;
        if (pass % kStatusLogPasses == 0)
            oprintf("keywatchd dim seconds=%d, lcdoff=%ld ms, sleep=%ld ms, state=%d, %ld-%ld=%ld ms\n", dimTime,
                    offDelay, suspendDelay, state, now, last, idle);

        if (state == POWER_ON) {
            if (dimDelay > 0 && idle > dimDelay && !flag_exists(STAY_AWAKE_FLAG))
                dimByIdle(dimDelay);
        } else if (state == POWER_DIMMED) {
            if (offDelay > 0 && idle > offDelay && !flag_exists(STAY_AWAKE_FLAG))
                panelOffByIdle(offDelay);
        } else if (state == POWER_PANEL_OFF) {
            // The stay-alive flag holds back just this step; the stay-awake flag holds back the
            // two above and has no say here.
            if (!stayAlive && idle > suspendDelay)
                suspendByIdle(suspendDelay);
        }
    }
}
