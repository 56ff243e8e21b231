// The parser of "wpa_cli scan_result": the networks of a scan, one each.
#include "fuzz_check.h"

#include "deskui/network/model/wpa_output.h"

#include <cstdint>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte picks a connected SSID from the input's own bytes.
    std::string connected;
    if (size > 0)
        connected = std::string(reinterpret_cast<const char *>(data), size).substr(0, data[0] % 8);
    std::vector<WIFI_ITEM> items = parseScanResults(reinterpret_cast<const char *>(data), size, connected);
    fuzzExpect(items.size() <= static_cast<size_t>(kWifiListMax), "at most 32 networks");
    std::set<std::string> names;
    for (const WIFI_ITEM &item : items) {
        fuzzExpect(!item.ssid.empty(), "no network without a name");
        fuzzExpect(names.insert(item.ssid).second, "each name once");
        fuzzExpect(item.ssid.size() <= kWifiSsidMax && item.bssid.size() <= kWifiBssidMax &&
                       item.flags.size() <= kWifiFlagsMax,
                   "the texts fit their records");
        fuzzExpect(item.connected == (item.ssid == connected), "connected means the connected name");
    }
    return 0;
}
