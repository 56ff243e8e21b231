#pragma once
// What the bars and the status threads read from the network part: the last
// Wi-Fi status of its monitor and the connected Bluetooth devices. The
// network part installs these when it starts; until then there is no Wi-Fi
// status and no Bluetooth device.
#include <string>

struct WifiStatusView {
    int stage = 0; // 4 connected
    std::string ssid;
    int rssi = 0; // dBm
};

// A consistent copy of the last Wi-Fi status; false when there is none.
extern bool (*gWifiStatusSource)(WifiStatusView *out);
// The number of connected Bluetooth devices whose kind word contains kind
// (all connected devices for null), counted under the device list's lock.
extern int (*gBtConnectedCount)(const char *kind);
// The first connected device whose kind word contains word: its address and
// 1, else 0 (getSpecifcBTDev).
extern int (*gBtSpecificDevice)(const char *word, std::string *address);

// Marks the known device of that address not connected (the audio output
// could not be opened on it).
extern void (*gBtMarkDisconnected)(const std::string &address);

bool readWifiStatus(WifiStatusView *out);
int btConnectedCount(const char *kind);
int btSpecificDevice(const char *word, std::string *address);
void btMarkDeviceDisconnected(const std::string &address);
