#include "power_key.h"

#include "clock.h"
#include "commands.h"
#include "press_times.h"
#include "screen_power.h"
#include "volume_keys.h"

#include "common/logger.h"
#include "common/process_lookup.h"

#include <string>

namespace {
constexpr long kLongPressMs = 1500;
constexpr long kPowerOffPressMs = 5999;
constexpr long kRepeatPeriodMs = 100;
const char kKeyTestFlag[] = "/tmp/keytestmode";
const char kPowerOffFlag[] = "/tmp/poweroff_flag";
const char kHideOsdFlag[] = "/tmp/hide_osdd";

void powerOff()
{
    oprintf("6seconds poweroff\n");
    flag_create(kPowerOffFlag);
    const char *argv[] = {"poweroff", nullptr};
    cmd_run(argv);
}

// Ends the program the start script runs and takes the overlay away.
void endLaunchedProgram()
{
    int pid = check_process_exist("cmd_to_run.sh", 1, 1);
    oprintf("killapp %d\n", pid);
    if (pid > 0) {
        std::string id = std::to_string(pid);
        const char *argv[] = {"/usr/orvani/bin/kill_apps.sh", id.c_str(), nullptr};
        cmd_run(argv);
    }
    if (check_process_exist("orvani_osdd", 0, 0) > 0) {
        oprintf("hide orvani_osdd\n");
        flag_create(kHideOsdFlag);
    }
}
} // namespace

void power_key_event(int value)
{
    // The release is taken even in the key test: a press time left behind
    // would end the running program and power the device off.
    long pressedAt = value == 0 ? press_take(PRESS_POWER) : 0;
    if (flag_exists(kKeyTestFlag))
        return;
    oprintf("keywatchd power value %d\n", value);
    if (value != 0) {
        press_record(PRESS_POWER);
        return;
    }
    // A long press was the key-repeat thread's.
    if (pressedAt == 0 || clock_now_ms() - pressedAt >= kLongPressMs)
        return;
    screen_power_key_short_press();
}

void key_repeat_thread()
{
    for (;;) {
        press_wait_for_any();
        clock_sleep_ms(kRepeatPeriodMs);
        long now = clock_now_ms();
        PressTimes times = press_snapshot();
        long power = times.at[PRESS_POWER];
        if (power != 0) {
            if (now - power > kPowerOffPressMs)
                powerOff();
            else if (now - power >= kLongPressMs)
                endLaunchedProgram();
            continue;
        }
        volume_repeat(times, now);
    }
}
