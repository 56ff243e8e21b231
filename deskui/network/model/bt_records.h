#pragma once
// One Bluetooth device as the manager daemon describes it, and one result
// of the daemon read from its result FIFO.
#include <cstdint>
#include <string>
#include <vector>

// The widths of the device record's texts (one less than their buffers).
constexpr size_t kBtNameMax = 63;
constexpr size_t kBtAddressMax = 17;
constexpr size_t kBtIconMax = 63;
constexpr size_t kBtRssiMax = 17;
constexpr size_t kBtClassMax = 17;

struct device_info_t {
    std::string name;
    std::string address;
    std::string icon;  // the kind word: one holding "audio" or "input"
    std::string rssi;
    std::string theclass;
    bool connected = false;
    uint64_t lastInfoMs = 0; // the last "info" request for it
};

// What a result names in its "func" member, by its first characters.
enum BtResultKind {
    BT_RESULT_OTHER,
    BT_RESULT_SCAN,
    BT_RESULT_CHECK,
    BT_RESULT_INFO,
    BT_RESULT_CONNECT,
    BT_RESULT_PING,
    BT_RESULT_REMOVE,
    BT_RESULT_GETDEVS,
};

struct BtResult {
    BtResultKind kind = BT_RESULT_OTHER;
    device_info_t device; // addr, icon, name, rssi, theclass, connected
    bool hasConnected = false;
    bool hasError = false;
    std::string error;
    bool hasAddress = false;
    bool hasDevices = false;
    std::vector<device_info_t> devices; // getdevs
};
