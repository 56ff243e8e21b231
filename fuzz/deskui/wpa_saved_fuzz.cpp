// The parser of "wpa_cli list_network" and of the number "add_network" prints.
#include "fuzz_check.h"

#include "deskui/network/model/wpa_output.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    // The same bytes go to both parsers, so one input exercises each of them.
    std::vector<WIFI_ITEM> items = parseSavedNetworks(text, size);
    fuzzExpect(items.size() <= static_cast<size_t>(kWifiListMax), "at most 32 saved networks");
    for (const WIFI_ITEM &item : items) {
        // The upper bound is inclusive: a name of exactly kWifiSsidMax bytes passes.
        fuzzExpect(!item.ssid.empty() && item.ssid.size() <= kWifiSsidMax, "a saved network has a name that fits");
        fuzzExpect(item.savedState == 0 || item.savedState == 3 || item.savedState == 4, "a known saved state");
    }
    // -1 stands for no number, which leaves 0 as a valid network number.
    fuzzExpect(parseNetworkNumber(text, size) >= -1, "a network number or none");
    return 0;
}
