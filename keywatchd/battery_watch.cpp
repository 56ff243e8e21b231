/*
 * Loops once a scaled second, starting Bluetooth audio when its daemon runs, then handling power.
 * With a charger or USB present it ends a low-battery warning and announces the charger once;
 * without one it checks the capacity on every tenth pass. The locals charging and low carry the
 * state between passes, so charger messages and LED resets happen on changes. Message scripts run
 * in the background and are collected by cmd_reap on a later pass.
 */
#include "battery_watch.h"

#include "clock.h"
#include "commands.h"

#include "common/device_control.h"
#include "common/logger.h"
#include "common/process_lookup.h"

#include <string>

namespace {
constexpr int kPowerOffBelow = 2;
constexpr int kLowBatteryAt = 10;
constexpr long kCapacityCheckPasses = 10;
const char kLedScript[] = "/usr/orvani/bin/low_battery_led.sh";
const char kChargerOnScript[] = "/usr/orvani/osd/show_charger_on_msg.sh";
const char kChargerOffScript[] = "/usr/orvani/osd/show_charger_off_msg.sh";
const char kBatteryLowScript[] = "/usr/orvani/osd/show_battery_low_msg.sh";
const char kBluetoothReadyFlag[] = "/tmp/bluetooth_ready";
const char kBlinkTestFlag[] = "/tmp/blink_test_flag";
const char kPowerOffFlag[] = "/tmp/poweroff_flag";

void runLedScript(int start)
{
    const char *argv[] = {kLedScript, start ? "1" : "0", nullptr};
    cmd_run(argv);
}

void showMessage(const char *script, const std::string &text)
{
    const char *argv[] = {script, text.c_str(), nullptr};
    cmd_start(argv);
}

void showChargerMessage(const char *script)
{
    showMessage(script, std::to_string(getBatteryCapacity()) + "%");
}

void startBluetoothAudio()
{
    if (check_process_exist("bluetoothd", 0, 0) <= 0)
        return;
    // With the service already up, only a missing ready flag is put back and the start sequence
    // below is skipped.
    if (check_process_exist("bluealsa", 0, 0) > 0) {
        if (!flag_exists(kBluetoothReadyFlag))
            flag_create(kBluetoothReadyFlag);
        return;
    }
    const char *up[] = {"/usr/bin/hciconfig", "hci0", "up", nullptr};
    cmd_run(up);
    clock_sleep_scaled_ms(500);
    const char *audio[] = {"/usr/bin/bluealsa", "-p", "a2dp-source", nullptr};
    cmd_start(audio);
    clock_sleep_scaled_ms(500);
    flag_create(kBluetoothReadyFlag);
}

void setLedEffects(int effect)
{
    if (setLEDEffectM(effect) != 0)
        oprintf("set middle led effect %d failed\n", effect);
    if (setLEDEffectLR(effect) != 0)
        oprintf("set led effect %d failed\n", effect);
}

// A tenth-pass look at the capacity; true when the warning was given.
bool checkCapacity(int *lowMessages)
{
    int capacity = readBatteryCapacity();
    if (capacity < 0) {
        // An unreadable gauge says nothing about the battery: powering off
        // on it would take the console down for a driver hiccup.
        oprintf("battery capacity unreadable\n");
        return false;
    }
    if (capacity < kPowerOffBelow) {
        oprintf("battery %d%%, poweroff\n", capacity);
        // The flag is made first so that it exists before the command runs. Readings of 0 and 1
        // come here; 2 still gets the warning.
        flag_create(kPowerOffFlag);
        const char *argv[] = {"poweroff", nullptr};
        cmd_run(argv);
        return false;
    }
    bool blinkTest = flag_exists(kBlinkTestFlag);
    if (capacity > kLowBatteryAt && !blinkTest)
        return false;
    runLedScript(1);
    // In the blink test the shown value is derived from the capacity: 42 gives 45 % 10 = 5, 87
    // gives 0.
    int shown = blinkTest ? (capacity + 3) % 10 : capacity;
    int every = shown > 5 ? 6 : 3;
    // A shown 8 gives messages at counts 1, 7 and 13, a shown 4 at 1, 4 and 7. Count 0 gives none,
    // so the very first warning is LED only.
    if (*lowMessages % every == 1)
        showMessage(kBatteryLowScript, std::to_string(shown));
    ++*lowMessages;
    return true;
}
} // namespace

void routine_check_thread()
{
    bool charging = false;
    bool low = false;
    int lowMessages = 0;
    for (long pass = 0;; ++pass) {
        cmd_reap();
        startBluetoothAudio();
        if (isBatteryCharging() || isUsbOnline()) {
            if (low) {
                setLedEffects(0);
                runLedScript(0);
            }
            if (!charging)
                showChargerMessage(kChargerOnScript);
            charging = true;
            low = false;
        } else {
            // Passes 1, 11, 21 and so on look at the capacity. A later good reading does not clear
            // low; a charger does.
            if (pass % kCapacityCheckPasses == 1 && checkCapacity(&lowMessages))
                low = true;
            if (charging) {
                showChargerMessage(kChargerOffScript);
                charging = false;
            }
        }
        clock_sleep_scaled_ms(1000);
    }
}
