#pragma once
// Parsers of what wpa_cli prints: the status with the signal poll, the scan
// results, the saved networks and the number add_network gives. Each works
// on the bytes of the tool's output alone, so the fuzz targets and tests call
// them without a supplicant.
#include "deskui/network/model/wifi_records.h"

#include <cstddef>
#include <string>
#include <vector>

// Only this much of an output is looked at; the rest of a longer one is ignored.
constexpr size_t kWpaOutputMax = 16383;
constexpr size_t kWpaStatusMax = 4095;

// Undoes the tool's escaping of an SSID in place: "\xNN" (either case) gives
// that byte, and "\\", "\"", "\n", "\r", "\t", "\e" give their character;
// any other character is copied. At most 128 characters of the text are
// read (a 32-byte SSID escaped whole) and the result is cut to 63 bytes.
// Returns the new length.
size_t rxSsidFixUnicode(std::string &text, size_t length);

// The "status" output followed by the "signal_poll" output. A state, an
// address or an SSID not found leaves its member zero or empty.
WPA_MSG parseWpaStatus(const char *text, size_t length);

// One line of "scan_result" (TAB-separated, empty fields skipped): BSSID,
// frequency, signal level, flags, SSID. connectedSsid sets the connected
// mark. Returns the number of fields taken.
int lineToWifiScanItem(const std::string &line, WIFI_ITEM *item, const std::string &connectedSsid);
// One line of "list_network" (TAB-separated, empty fields counted): network
// number, SSID, BSSID (not kept), flags. Returns the number of fields.
int lineToWifiSavedItem(const std::string &line, WIFI_ITEM *item);

// The networks of a scan: lines without an SSID dropped, an SSID seen before
// dropped (the first line wins), at most 32.
std::vector<WIFI_ITEM> parseScanResults(const char *text, size_t length, const std::string &connectedSsid);
// The saved networks: lines with an SSID and at least four fields, at most 32.
std::vector<WIFI_ITEM> parseSavedNetworks(const char *text, size_t length);
// The network number add_network printed on its first line; -1 when the
// output does not start with one (a "FAIL", nothing at all).
int parseNetworkNumber(const char *text, size_t length);
