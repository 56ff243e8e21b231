#pragma once
// The radio on/off requests: a file under /tmp/system that an outside
// service acts on and removes, after which it has set the radio's slot (14
// for Wi-Fi, 16 for Bluetooth).

constexpr const char *kWifiTurnOnRequest = "/tmp/system/wifi_turn_on";
constexpr const char *kWifiTurnOffRequest = "/tmp/system/wifi_turn_off";
constexpr const char *kBtTurnOnRequest = "/tmp/system/bluetooth_turn_on";
constexpr const char *kBtTurnOffRequest = "/tmp/system/bluetooth_turn_off";

// How long a request may wait for the service; the radios' drivers take a
// few seconds to come up.
constexpr int kRadioSwitchTimeoutMs = 20000;

// Leaves the request file and waits (looking every 100 ms, at most
// timeoutMs) until the service has removed it. 0 when it did; -1 when the
// file could not be made or the service did not act in time, in which case
// the request is taken back so a late service does not act on it.
int requestRadioSwitch(const char *path, int timeoutMs = kRadioSwitchTimeoutMs);
// Leaves the request without waiting for it (the start-up's Bluetooth "off").
int leaveRadioSwitchRequest(const char *path);

// The Wi-Fi radio on or off.
int requestWifiRadio(bool on, int timeoutMs = kRadioSwitchTimeoutMs);
