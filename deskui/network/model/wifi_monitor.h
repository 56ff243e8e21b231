#pragma once
// The Wi-Fi monitor thread: every 3 s it polls the station's status while a
// wpa_supplicant runs and hands it to the status callback, scans while a
// scan is asked for, and restarts the DHCP client once after a connect. The
// start-up choice between station and access-point mode comes first.
#include "deskui/network/model/wifi_records.h"

// Scanning on (every cycle scans until the page has its results) or off.
// Turning it on wakes the monitor, so the first scan does not wait a cycle.
void setWifiScanRequested(bool on);
bool wifiScanRequested();
// A one-shot DHCP restart on the next cycle (after a connect); false takes
// a request back.
void requestWifiDhcpRestart(bool on = true);
bool wifiDhcpRestartPending();

// The menu's start-up: station mode when slot 14 is on and no supplicant
// runs, else access-point mode when slot 15 is on and no hostapd runs; then
// the monitor with s_main_wifi_status_cb.
void wifiStartup();

using WifiStatusCallback = void (*)(const WPA_MSG &msg);
// Starts the monitor thread (detached) unless it runs already.
void startWifiMonitor(WifiStatusCallback callback);
// Clears the run flag and the callback, lets a callback under way finish
// (at most kWifiCallbackStopMs) and waits up to 0.5 s for the thread.
void stopWifiMonitor();
bool wifiMonitorRunning();

// The status callback: follows the mode the slots ask for (access point,
// Wi-Fi off) and starts the DHCP client once the station is connected.
void s_main_wifi_status_cb(const WPA_MSG &msg);

// The cycle's period, and the pause before the DHCP client starts again.
constexpr int kWifiMonitorPeriodMs = 3000;
constexpr int kWifiDhcpPauseMs = 5000;
// A DHCP client that has no lease after this long is left to go on trying
// in the background.
constexpr int kWifiDhcpWaitMs = 20000;
// A callback switching modes runs a few tools, each with its own limit.
constexpr int kWifiCallbackStopMs = 15000;
