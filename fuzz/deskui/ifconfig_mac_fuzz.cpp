// The reader of ifconfig's output that gives /tmp/wifimac its lines.
#include "fuzz_check.h"

#include "deskui/network/model/wifi_mac_file.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string lines = macLinesFromIfconfig(reinterpret_cast<const char *>(data), size);
    fuzzExpect(lines.empty() || lines.back() == '\n', "every address ends its line");
    // Together with the check above, this gives each line at least one character: "a\n\nb\n" fails
    // here, as does a leading newline, while an empty result passes.
    fuzzExpect(lines.find("\n\n") == std::string::npos && (lines.empty() || lines[0] != '\n'), "no empty line");
    fuzzExpect(lines.find_first_of(" \t\r\v\f") == std::string::npos, "an address is one word");
    return 0;
}
