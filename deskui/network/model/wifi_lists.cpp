#include "deskui/network/model/wifi_lists.h"

#include "common/logger.h"
#include "deskui/network/model/wifi_events.h"
#include "deskui/network/model/wpa_cli.h"
#include "deskui/network/model/wpa_output.h"

#include "deskui/network/model/wifi_timing.h"

#include <mutex>

namespace {
// Never destroyed: the detached monitor may still use them while the program ends.
struct WifiState {
    // Each lock guards the member after it. No function here holds two at once, so there is no
    // lock order to keep.
    std::mutex statusLock;
    WPA_MSG status;
    std::mutex listLock; // the Wi-Fi list lock
    std::vector<WIFI_ITEM> scan;
    std::mutex savedLock;
    std::vector<WIFI_ITEM> saved;
};

WifiState &state()
{
    // Initialisation of a local static is thread-safe, so threads that call this first at the same
    // moment get the same object.
    static WifiState *s = new WifiState;
    return *s;
}
} // namespace

WPA_MSG wifiStatus()
{
    std::lock_guard<std::mutex> hold(state().statusLock);
    return state().status;
}

void publishWifiStatus(const WPA_MSG &msg)
{
    std::lock_guard<std::mutex> hold(state().statusLock);
    state().status = msg;
}

WPA_MSG rx_get_wpa_msg()
{
    std::string status, signal;
    wpaCli({"status"}, &status);
    wpaCli({"signal_poll"}, &signal);
    status += signal;
    return parseWpaStatus(status.data(), status.size());
}

bool rx_wifi_do_scan()
{
    // A run that did not reach the supplicant (one just started, say) is no
    // scan: taken as "no networks" it would end the scanning the page asked for.
    int rc = wpaCli({"scan"});
    if (rc != 0) {
        oprintf("rx_wifi_do_scan: scan failed (%d), scanning again\n", rc);
        return false;
    }
    wifiPause(1500);
    std::string output;
    rc = wpaCli({"scan_result"}, &output);
    if (rc != 0) {
        oprintf("rx_wifi_do_scan: scan_result failed (%d), scanning again\n", rc);
        return false;
    }
    std::vector<WIFI_ITEM> items = parseScanResults(output.data(), output.size(), wifiStatus().ssid);
    replaceScanList(items);
    oprintf("rx_wifi_do_scan %d\n", static_cast<int>(items.size()));
    POST_WIFI_EVENT(WIFI_EVENT_SCAN_DONE);
    return true;
}

std::vector<WIFI_ITEM> copyScanList()
{
    std::lock_guard<std::mutex> hold(state().listLock);
    return state().scan;
}

void replaceScanList(const std::vector<WIFI_ITEM> &items)
{
    std::lock_guard<std::mutex> hold(state().listLock);
    state().scan = items;
}

void rx_wifi_do_list_network()
{
    std::string output;
    wpaCli({"list_network"}, &output);
    std::vector<WIFI_ITEM> items = parseSavedNetworks(output.data(), output.size());
    replaceSavedNetworks(items);
    oprintf("rx_wifi_do_list_network %d\n", static_cast<int>(items.size()));
}

std::vector<WIFI_ITEM> savedNetworks()
{
    std::lock_guard<std::mutex> hold(state().savedLock);
    return state().saved;
}

void replaceSavedNetworks(const std::vector<WIFI_ITEM> &items)
{
    std::lock_guard<std::mutex> hold(state().savedLock);
    state().saved = items;
}

bool findSavedNetwork(const std::string &ssid, WIFI_ITEM *found)
{
    std::lock_guard<std::mutex> hold(state().savedLock);
    for (const WIFI_ITEM &item : state().saved) {
        if (item.ssid == ssid) {
            *found = item;
            return true;
        }
    }
    // *found is left untouched here, so callers must look at the result before using it.
    return false;
}
