#pragma once
// The station's state as the menu knows it: the status of the last poll
// (g_wpa_msg), the networks of the last scan and the saved networks. Each is
// replaced whole under its own lock, and readers on other threads take
// copies, so none sees a record half written.
#include "deskui/network/model/wifi_records.h"

#include <string>
#include <vector>

// A copy of the last status the monitor published (zero before the first).
WPA_MSG wifiStatus();
void publishWifiStatus(const WPA_MSG &msg);

// Runs "status" and "signal_poll" and parses their output.
WPA_MSG rx_get_wpa_msg();

// Runs "scan", waits 1.5 s, runs "scan_result", replaces the scan list (the
// connected mark against the last status) and posts the scan-done event.
// A run of the tool that fails (the supplicant not reached) is no result:
// false, the list and the request left as they were, nothing posted.
bool rx_wifi_do_scan();
// A copy of the last scan, taken under the list lock.
std::vector<WIFI_ITEM> copyScanList();
void replaceScanList(const std::vector<WIFI_ITEM> &items);

// Runs "list_network" and replaces the saved list.
void rx_wifi_do_list_network();
std::vector<WIFI_ITEM> savedNetworks();
void replaceSavedNetworks(const std::vector<WIFI_ITEM> &items);
// The first saved network of exactly this SSID; false when none.
bool findSavedNetwork(const std::string &ssid, WIFI_ITEM *found);
