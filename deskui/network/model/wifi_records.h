#pragma once
// The records the Wi-Fi station control keeps: the connection status of the
// last poll and one network of a scan or of the saved list.
#include <string>

// Connection stages of WPA_MSG::stage, from the supplicant's wpa_state.
enum WifiStage {
    WIFI_STAGE_OTHER = 0, // DISABLED, DISCONNECTED, ASSOCIATING... and no state at all
    WIFI_STAGE_INACTIVE = 1,
    WIFI_STAGE_SCANNING = 2,
    WIFI_STAGE_COMPLETED = 4,
    WIFI_STAGE_4WAY_HANDSHAKE = 6,
};

// Texts are kept within the sizes of the records the rest of the menu was
// built around (SSID 63 bytes, address 23, BSSID 23, flags 127).
constexpr size_t kWifiSsidMax = 63;
constexpr size_t kWifiIpMax = 23;
constexpr size_t kWifiBssidMax = 23;
constexpr size_t kWifiFlagsMax = 127;
// At most this many networks of a scan, and of the saved list.
constexpr int kWifiListMax = 32;

struct WPA_MSG {
    int stage = 0;
    std::string ssid; // bytes, unescaped
    std::string ip;
    int rssi = 0;      // dBm
    int linkSpeed = 0;
    int noise = 0;
    int frequency = 0; // MHz
    int networkId = 0;
};

// Saved states of WIFI_ITEM::savedState.
enum WifiSavedState {
    WIFI_SAVED_PLAIN = 0,
    WIFI_SAVED_CURRENT = 3,
    WIFI_SAVED_DISABLED = 4,
};

// A level the scan line did not give.
constexpr int kWifiNoLevel = -127;

struct WIFI_ITEM {
    std::string ssid;      // bytes, unescaped
    int level = kWifiNoLevel; // dBm
    int frequency = 0;     // MHz
    int networkId = -1;    // saved list only; -1 when the line gave none
    int savedState = WIFI_SAVED_PLAIN;
    std::string bssid;
    std::string flags;     // as the tool prints them
    int encrypted = 0;     // the flags name WPA or WEP
    int connected = 0;     // the SSID of the last status
};
