#include "deskui/network/model/wifi_modes.h"

#include "common/child_process.h"
#include "common/logger.h"
#include "common/process_lookup.h"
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
} // namespace

void switch2WpaMode(int hostapdPid)
{
    std::lock_guard<std::mutex> hold(sModeSwitchLock);
    if (hostapdPid > 0) {
        oprintf("%s kill hostapd %d\n", __func__, hostapdPid);
        kill(hostapdPid, SIGTERM);
    }
    int udhcpd = check_process_exist("udhcpd", 0, 0);
    if (udhcpd > 0)
        kill(udhcpd, SIGKILL);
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
    int hostapd = check_process_exist("hostapd", 0, 0);
    if (hostapd > 0)
        kill(hostapd, SIGTERM);
    int udhcpd = check_process_exist("udhcpd", 0, 0);
    if (udhcpd > 0)
        kill(udhcpd, SIGKILL);
}
