// The parser of what "wpa_cli status" and "wpa_cli signal_poll" print,
// with the SSID escapes undone.
#include "fuzz_check.h"

#include "deskui/network/model/wpa_output.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    WPA_MSG msg = parseWpaStatus(reinterpret_cast<const char *>(data), size);
    fuzzExpect(msg.stage == 0 || msg.stage == 1 || msg.stage == 2 || msg.stage == 4 || msg.stage == 6,
               "the stage is one of the known ones");
    fuzzExpect(msg.ssid.size() <= kWifiSsidMax, "the SSID fits its record");
    fuzzExpect(msg.ip.size() <= kWifiIpMax, "the address fits its record");
    fuzzExpect(msg.ip.find_first_of(" \t\n") == std::string::npos, "the address is one word");
    return 0;
}
