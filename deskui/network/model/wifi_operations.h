#pragma once
// What the Wi-Fi page's rows do to the station: join a network (with or
// without a passphrase), join a saved one again, forget one. Each runs the
// tool's commands in their order and takes seconds, so the page runs it on a
// progress dialog's worker thread.
#include "deskui/network/model/wifi_records.h"

#include <string>

// Joins the network: its saved entry, else a new one; the SSID goes in hex,
// the passphrase (withPassphrase) only when valid. Polls until connected or
// given up, then asks for a DHCP restart, clears the hotspot slot and posts
// the connected event, or posts the connection-failed event. Returns the
// event posted.
int wifiConnect(const WIFI_ITEM &network, const std::string &passphrase, bool withPassphrase);
// Selects the saved network of the SSID again; nothing posted.
void wifiReconnect(const std::string &ssid);
// Removes the saved network of the SSID, refreshes the saved list and posts
// the forgotten event.
void wifiForget(const std::string &ssid);

// The pauses of a connect: after the configuration is saved, between two
// status polls (at most kWifiConnectPolls), and before telling the page.
constexpr int kWifiConnectSettleMs = 1000;
constexpr int kWifiConnectPollMs = 1000;
constexpr int kWifiConnectPolls = 11;
constexpr int kWifiConnectedPauseMs = 2000;
