#include "deskui/network/model/wifi_modes.h"

#include "common/child_process.h"
#include "common/logger.h"
#include "deskui/network/model/process_signals.h"
#include "deskui/network/model/wifi_mac_file.h"

#include "deskui/network/model/wifi_timing.h"

#include <csignal>
#include <mutex>

namespace {
std::mutex sModeSwitchLock;

// Interface changes are quick; a daemon that puts itself in the background
// returns once it has read its configuration.
constexpr int kIfconfigTimeoutMs = 5000;
constexpr int kDaemonStartTimeoutMs = 10000;

// By name, not by an id looked up before the switch lock was taken: a switch
// that ran meanwhile may have started another access point.
void endAccessPointDaemons(bool withHostapd)
{
    if (withHostapd)
        signalProcessesNamed("hostapd", SIGTERM);
    signalProcessesNamed("udhcpd", SIGKILL);
}
} // namespace

void switch2WpaMode(int hostapdPid)
{
    std::lock_guard<std::mutex> hold(sModeSwitchLock);
    if (hostapdPid > 0)
        oprintf("%s kill hostapd %d\n", __func__, hostapdPid);
    endAccessPointDaemons(hostapdPid > 0);
    runWaited({"ifconfig", "wlan0", "down"}, kIfconfigTimeoutMs);
    signalProcessesNamed("wpa_supplicant", SIGTERM);
    signalProcessesNamed("udhcpc", SIGKILL);
    runWaited({"ifconfig", "wlan0", "up"}, kIfconfigTimeoutMs);
    runWaited({"wpa_supplicant", "-B", "-D", "nl80211", "-iwlan0", "-c", "/etc/wifi/wpa_supplicant.conf", "-O",
               "/etc/wifi/sockets"},
              kDaemonStartTimeoutMs);
    startInBackground({"udhcpc", "-i", "wlan0"});
    refreshWifiMacFile();
}

void swicth2ApMode()
{
    std::lock_guard<std::mutex> hold(sModeSwitchLock);
    signalProcessesNamed("wpa_supplicant", SIGTERM);
    signalProcessesNamed("udhcpc", SIGTERM);
    runWaited({"ifconfig", "wlan0", "down"}, kIfconfigTimeoutMs);
    signalProcessesNamed("udhcpd", SIGKILL);
    signalProcessesNamed("hostapd", SIGTERM);
    runWaited({"ifconfig", "wlan0", "192.168.0.18", "up"}, kIfconfigTimeoutMs);
    wifiPause(500);
    runWaited({"hostapd", kHostapdConf, "-B"}, kDaemonStartTimeoutMs);
    startInBackground({"udhcpd", kUdhcpdConf, "-f"});
    refreshWifiMacFile();
}

void stopAccessPoint()
{
    std::lock_guard<std::mutex> hold(sModeSwitchLock);
    endAccessPointDaemons(true);
}
