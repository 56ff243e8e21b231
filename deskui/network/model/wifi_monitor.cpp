#include "deskui/network/model/wifi_monitor.h"

#include "common/child_process.h"
#include "common/logger.h"
#include "common/process_lookup.h"
#include "common/settings_store.h"
#include "deskui/network/model/process_signals.h"
#include "deskui/network/model/wifi_lists.h"
#include "deskui/network/model/wifi_mac_file.h"
#include "deskui/network/model/wifi_modes.h"
#include "deskui/network/model/wifi_timing.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {
// Never destroyed: the thread is detached and may outlive main's return.
struct Monitor {
    std::mutex lock;
    std::condition_variable wake;   // a request, or the stop
    std::condition_variable ended;  // the thread has left its loop
    bool started = false;           // s_wifi_mon_started
    bool running = false;           // the thread is in its loop
    bool woken = false;
    bool inCallback = false;
    WifiStatusCallback callback = nullptr; // s_wifi_monitor_cb
};

Monitor &monitor()
{
    static Monitor *m = new Monitor;
    return *m;
}

std::atomic<bool> s_do_scan{false};
std::atomic<bool> s_do_wait_dhcp{false};
std::atomic<bool> sFlagsLogged{false};

void wakeMonitor()
{
    Monitor &m = monitor();
    std::lock_guard<std::mutex> hold(m.lock);
    m.woken = true;
    m.wake.notify_all();
}

// Sleeps up to ms, or until a request or the stop; false once stopped.
bool waitForRequest(int ms)
{
    Monitor &m = monitor();
    std::unique_lock<std::mutex> hold(m.lock);
    m.wake.wait_for(hold, std::chrono::milliseconds(ms), [&m] { return m.woken || !m.started; });
    m.woken = false;
    return m.started;
}

// As waitForRequest, but only the stop ends it early.
bool pauseUnlessStopped(int ms)
{
    Monitor &m = monitor();
    std::unique_lock<std::mutex> hold(m.lock);
    m.wake.wait_for(hold, std::chrono::milliseconds(ms), [&m] { return !m.started; });
    return m.started;
}

// Runs the callback unless the monitor was stopped meanwhile; the stop
// waits for a callback under way, so none runs after it returned.
void runCallback(const WPA_MSG &msg)
{
    Monitor &m = monitor();
    WifiStatusCallback callback;
    {
        std::lock_guard<std::mutex> hold(m.lock);
        if (!m.started || !m.callback)
            return;
        callback = m.callback;
        m.inCallback = true;
    }
    callback(msg);
    std::lock_guard<std::mutex> hold(m.lock);
    m.inCallback = false;
    m.ended.notify_all();
}

void restartDhcp()
{
    signalProcessesNamed("udhcpc", SIGKILL);
    if (!pauseUnlessStopped(wifiPauseMs(kWifiDhcpPauseMs)))
        return;
    int pid = startInBackground({"udhcpc", "-i", "wlan0"});
    if (pid > 0 && waitWithLimit(pid, kWifiDhcpWaitMs) == -2)
        oprintf("udhcpc has no lease after %d ms, left running\n", kWifiDhcpWaitMs);
}

// Leaves the loop only under the lock with the run flag clear, so a start
// that comes while the thread finishes its last cycle keeps this thread on
// instead of starting a second one.
bool stillStarted()
{
    Monitor &m = monitor();
    std::lock_guard<std::mutex> hold(m.lock);
    if (m.started)
        return true;
    m.running = false;
    m.ended.notify_all();
    return false;
}

void thread_wifi_monitor()
{
    while (stillStarted()) {
        bool supplicant = check_process_exist("wpa_supplicant", 0, 0) >= 0;
        if (supplicant) {
            WPA_MSG msg = rx_get_wpa_msg();
            publishWifiStatus(msg);
            runCallback(msg);
        } else {
            // Without a supplicant there is no station, whatever it said last.
            publishWifiStatus(WPA_MSG());
        }
        // The request stays until a scan gives a result; without a
        // supplicant none can, so the cycle does not try.
        if (s_do_scan && supplicant)
            rx_wifi_do_scan();
        reapBackgroundChildren();
        if (s_do_wait_dhcp) {
            restartDhcp();
            s_do_wait_dhcp = false;
            continue;
        }
        waitForRequest(wifiPauseMs(kWifiMonitorPeriodMs));
    }
}
} // namespace

void setWifiScanRequested(bool on)
{
    s_do_scan = on;
    if (on)
        wakeMonitor();
}

bool wifiScanRequested()
{
    return s_do_scan;
}

void requestWifiDhcpRestart(bool on)
{
    s_do_wait_dhcp = on;
}

bool wifiDhcpRestartPending()
{
    return s_do_wait_dhcp;
}

void wifiStartup()
{
    int wifi = GetKeyShm(&gShmInfo, SLOT_WIFI);
    int hotspot = GetKeyShm(&gShmInfo, SLOT_HOSTAP);
    if (wifi != 0 && check_process_exist("wpa_supplicant", 0, 0) < 0)
        switch2WpaMode(-1);
    else if (hotspot != 0 && check_process_exist("hostapd", 0, 0) < 0)
        swicth2ApMode();
    publishWifiStatus(WPA_MSG());
    startWifiMonitor(s_main_wifi_status_cb);
}

void startWifiMonitor(WifiStatusCallback callback)
{
    Monitor &m = monitor();
    std::lock_guard<std::mutex> hold(m.lock);
    m.callback = callback;
    if (m.started) {
        oprintf("wifi monitor already started.\n");
        return;
    }
    m.started = true;
    m.woken = false;
    oprintf("wifi monitor start...\n");
    // A thread told to stop that is still finishing its cycle simply goes on.
    if (!m.running) {
        m.running = true;
        std::thread(thread_wifi_monitor).detach();
    }
}

void stopWifiMonitor()
{
    Monitor &m = monitor();
    std::unique_lock<std::mutex> hold(m.lock);
    m.started = false;
    m.callback = nullptr;
    m.wake.notify_all();
    m.ended.wait_for(hold, std::chrono::milliseconds(kWifiCallbackStopMs), [&m] { return !m.inCallback; });
    m.ended.wait_for(hold, std::chrono::milliseconds(500), [&m] { return !m.running; });
}

bool wifiMonitorRunning()
{
    Monitor &m = monitor();
    std::lock_guard<std::mutex> hold(m.lock);
    return m.running;
}

void s_main_wifi_status_cb(const WPA_MSG &msg)
{
    if (access("/tmp/wifi_verbose", F_OK) == 0)
        oprintf("status SSID [%s]: IP:[%s] RSSI:%d\n", msg.ssid.c_str(), msg.ip.c_str(), msg.rssi);
    int wifi = GetKeyShm(&gShmInfo, SLOT_WIFI);
    int hotspot = GetKeyShm(&gShmInfo, SLOT_HOSTAP);
    if (!sFlagsLogged.exchange(true))
        oprintf("wififlag %d, hostapflag %d\n", wifi, hotspot);
    if (hotspot != 0) {
        if (check_process_exist("wpa_supplicant", 0, 0) >= 0) {
            swicth2ApMode();
            refreshWifiMacFile();
        }
        return;
    }
    if (wifi == 0) {
        signalProcessesNamed("wpa_supplicant", SIGKILL);
        return;
    }
    if (msg.stage == WIFI_STAGE_COMPLETED && check_process_exist("udhcpc", 0, 0) < 0)
        startInBackground({"udhcpc", "-i", "wlan0"});
    refreshWifiMacFile();
}
