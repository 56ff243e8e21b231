#pragma once
// The link to the outside Bluetooth manager daemon: NUL-terminated requests
// into /tmp/bluetooth_request, JSON results out of /tmp/bluetooth_result,
// read by the reader thread "bt_thread" into the three device lists (known
// devices, devices found by the running scan, addresses removed), which are
// guarded by one lock. The page and the bars read copies.
#include "deskui/network/model/bt_records.h"

#include <string>
#include <vector>

// Events posted through the network event sink (the menu's command codes).
enum BtEvent {
    BT_EVENT_SCAN_ERROR = 33,
    BT_EVENT_SCAN_RESULT = 34,
    BT_EVENT_DEVICE_CHANGED = 35,
    BT_EVENT_CONNECTED = 36,
    BT_EVENT_CONNECT_FAILED = 37,
    BT_EVENT_REMOVED = 39,
    BT_EVENT_TURNED_OFF = 50,
    BT_EVENT_TURNED_ON = 51,
};

constexpr const char *kBtRequestFifo = "/tmp/bluetooth_request";
constexpr const char *kBtResultFifo = "/tmp/bluetooth_result";
constexpr const char *kBtReadyFile = "/tmp/bluetooth_ready";
constexpr const char *kBtAudioAddressFile = "/tmp/btdev_addr";

// The waits of the blocking requests.
constexpr int kBtDeviceListTimeoutMs = 5000;
constexpr int kBtPairTimeoutMs = 20000;
// A known device is asked for its state at most this often while idle.
constexpr int kBtInfoPeriodMs = 5000;

// The menu's start-up: opens the request FIFO, starts the reader, asks for
// the known devices when the device has Bluetooth and slot 16 is on, else
// leaves the switch-off request; the idle polling on.
void btStartup(bool bluetoothEnable);
// The menu's shutdown: the reader told to stop, the request FIFO closed.
void btShutdown();
bool btReaderRunning();
// Whether the device has Bluetooth (the features file), as start-up found it.
bool btEnabled();

// Writes one request (its NUL with it) in one non-blocking write; no
// running manager, no FIFO or a full one fails at once with a log line.
// 0 or -1.
int btRequest(const std::string &text);

// The idle "info" polling of the known devices.
void setBtCheckCurrentDevices(bool on);
bool btCheckCurrentDevices();

// Copies of the lists, taken under the lock.
std::vector<device_info_t> btKnownDevices();
std::vector<device_info_t> btNewDevices();
// The removed addresses, emptied.
std::vector<std::string> btTakeRemovedAddresses();
void btClearNewDevices();
void btClearKnownDevices();
void btForgetKnownDevice(const std::string &address);
// Every known device, or the one of that address, not connected.
void btMarkDisconnected(const std::string &address = std::string());

// The first connected known device whose kind word holds word: its address
// and 1, else 0. For "audio" it also leaves /tmp/btdev_addr when missing.
int getSpecifcBTDev(const char *word, std::string *address);
// The connected known devices whose kind word holds kind (all for null).
int btConnectedDeviceCount(const char *kind);

// "getdevs", then the wait for its answer. 0 answered, -1 not in time.
int getBluetoothDevices(int timeoutMs = kBtDeviceListTimeoutMs);
// "connect ADDRESS" / "remove ADDRESS" and the wait for the answer about
// that address; a request not answered in time is abandoned with "stop".
// 0 answered, -1 not in time or no address.
int btPair(const std::string &address, int timeoutMs = kBtPairTimeoutMs);
int btRemove(const std::string &address, int timeoutMs = kBtPairTimeoutMs);

// The switch. The two "Turned" forms follow a slot changed from outside and
// send nothing. 0 done, -1 when the service did not act on the request.
int turnOnBluetooth();
int bluetoothTurnedOn();
int turnOffBluetooth();
int bluetoothTurnedOff();

// One result as the reader handles it (tests hand results in directly).
void handleBtResult(const BtResult &result);
