/*
 * Takes the device through one suspend and back: sound and backlight go off, Bluetooth is stopped,
 * the radio is blocked, and the power state is written. The thread stands still in that write
 * until wake-up, so what follows a successful write is the resume path. The radio must be
 * unblocked again before Wi-Fi or Bluetooth is restarted. All of it runs in the caller's thread,
 * waits included.
 */
#include "suspend.h"

#include "clock.h"
#include "commands.h"
#include "volume_keys.h"
#include "wifi_control.h"

#include "common/device_control.h"
#include "common/logger.h"
#include "common/process_lookup.h"
#include "common/settings_store.h"

#include <cerrno>
#include <cstring>

namespace {
const char kPowerStateAttr[] = "/sys/power/state";
const char kRadioAttr[] = "/sys/class/rfkill/rfkill0/state";
const char kBluetoothReadyFlag[] = "/tmp/bluetooth_ready";
const char kBluetoothAddressFile[] = "/tmp/btdev_addr";
const char kWakeupFlag[] = "/tmp/wakeup_from_suspend";
// The adapter normally answers within a few tries; a bound keeps a dead one
// from holding the sleep thread (and with it the whole idle watch) for ever.
constexpr int kAdapterTries = 20;

bool reportsUpRunning(const char *line)
{
    oprintf("hciconfig: %s", line);
    return strstr(line, "UP RUNNING") != nullptr;
}

void waitForAdapter()
{
    const char *up[] = {"hciconfig", "hci0", "up", nullptr};
    const char *show[] = {"hciconfig", nullptr};
    // Up to 20 passes with 100 ms of sleep each, so 2 s before scaling plus the commands' own
    // time. Giving up just returns, and the Bluetooth restart carries on.
    for (int tries = 0; tries < kAdapterTries; ++tries) {
        clock_sleep_scaled_ms(100);
        oprintf("hciconfig hci0 up");
        cmd_run(up);
        if (cmd_scan_output(show, reportsUpRunning))
            return;
    }
    oprintf("hci0 not up after %d tries\n", kAdapterTries);
}

void restartBluetooth()
{
    // The sleeps here add up to 5.7 s before scaling (100 + 5000 + 500 + 100 ms), besides those in
    // waitForAdapter.
    clock_sleep_scaled_ms(100);
    oprintf("hciattach restart\n");
    const char *hciattach[] = {"/etc/init.d/hciattach", "start", nullptr};
    cmd_run(hciattach);
    clock_sleep_scaled_ms(5000);
    waitForAdapter();
    clock_sleep_scaled_ms(500);
    const char *bluetoothd[] = {"/etc/bluetooth/bluetoothd", "start", nullptr};
    cmd_run(bluetoothd);
    clock_sleep_scaled_ms(100);
    const char *powerOn[] = {"/usr/bin/bluetoothctl", "power", "on", nullptr};
    cmd_run(powerOn);
    const char *manager[] = {"/usr/orvani/bin/orvani_btmanager", nullptr};
    cmd_start(manager);
}

// Stops the Bluetooth services; true when they ran and must be restarted.
bool stopBluetooth()
{
    bool restart = false;
    if (check_process_exist("hciattach", 0, 0) > 0) {
        const char *stop[] = {"/etc/init.d/hciattach", "stop", nullptr};
        cmd_run(stop);
        restart = true;
    }
    flag_remove(kBluetoothReadyFlag);
    if (check_process_exist("bluetoothd", 0, 0) > 0) {
        const char *stop[] = {"/etc/bluetooth/bluetoothd", "stop", nullptr};
        const char *killAudio[] = {"killall", "-15", "bluealsa", nullptr};
        cmd_run(stop);
        cmd_run(killAudio);
    } else {
        // Both services must have been running: with hciattach alone the answer goes back to
        // false.
        restart = false;
    }
    if (check_process_exist("orvani_btmanager", 0, 0) > 0) {
        const char *kill[] = {"killall", "-9", "orvani_btmanager", nullptr};
        cmd_run(kill);
    }
    flag_remove(kBluetoothAddressFile);
    return restart;
}
} // namespace

int suspend_device(long now, long lastActivity, bool wifiWasUp)
{
    oprintf("preparing suspend now(%ld)-last(%ld)=%ld", now, lastActivity, now - lastActivity);
    volume_apply(0);
    setLCDBrightnessRaw(0);
    bool restartBt = stopBluetooth();
    attr_write(kRadioAttr, "0");

    oprintf("system suspend");
    // The write returns once the device has woken up again.
    if (attr_write(kPowerStateAttr, "mem") != 0) {
        oprintf("system suspend refused, panel stays off\n");
        // A refused suspend brings back just the radio and Bluetooth. Sound and backlight stay at
        // 0 and Wi-Fi is not restarted, which matches the panel-off state the caller keeps.
        attr_write(kRadioAttr, "1");
        if (restartBt)
            restartBluetooth();
        return -1;
    }

    flag_create(kWakeupFlag);
    oprintf("system wakeup startbt %d , startwifi %d\n", restartBt ? 1 : 0, wifiWasUp ? 1 : 0);
    // Sound and picture come back first and Bluetooth last, because its restart takes seconds and
    // the screen would stay dark for that long.
    volume_apply_saved();
    setLCDBrightness(GetKeyShm(&gShmInfo, SLOT_BRIGHTNESS));
    if (setLEDEffectLR(1) != 0)
        oprintf("set led effect 1 failed\n");
    attr_write(kRadioAttr, "1");
    if (wifiWasUp)
        restart_wifi();
    if (restartBt)
        restartBluetooth();
    return 0;
}
