// The access point's configuration file (/etc/wifi/hostapd.conf) as the
// hotspot page reads its name and passphrase from it. The first byte picks
// the key asked for, the rest is the file. The value is the rest of the first
// word that begins with the key and "=": one word, found in the file as it
// stands.
#include "fuzz_check.h"

#include "deskui/network/hotspot_conf.h"

#include <cctype>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *const kKeys[] = {"ssid", "wpa_passphrase", "wpa", "channel"};
    const std::string key = kKeys[data[0] % (sizeof kKeys / sizeof kKeys[0])];
    const std::string text = fuzzText(data + 1, size - 1);
    const std::string value = keyValueOfText(text, key);
    for (unsigned char c : value)
        fuzzExpect(!isspace(c), "a value is one word");
    const std::string line = key + "=" + value;
    const size_t at = text.find(line);
    fuzzExpect(value.empty() || at != std::string::npos, "a value is read from the file's own text");
    if (text.find(key + "=") == std::string::npos)
        fuzzExpect(value.empty(), "a key the file lacks has no value");
    // The word found is the first of its kind: the same file with one more
    // line of the key at its end reads the same.
    if (!value.empty())
        fuzzExpect(keyValueOfText(text + "\n" + key + "=other\n", key) == value, "the first word of the key wins");
    return 0;
}
