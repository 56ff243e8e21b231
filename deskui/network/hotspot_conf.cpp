#include "deskui/network/hotspot_conf.h"

#include "common/file_helpers.h"
#include "common/logger.h"
#include "deskui/shell/string_utils.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Key and value of the lines that go with a passphrase. Removing the passphrase sets the values to
// a single space, and saving a new one puts these back.
const char *const kSecurityLines[][2] = {
    {"wpa", "3"}, {"wpa_key_mgmt", "WPA-PSK"}, {"wpa_pairwise", "TKIP"}, {"rsn_pairwise", "CCMP"}};

bool blank(const std::string &text)
{
    return text.find_first_not_of(" \t") == std::string::npos;
}

bool printable(const std::string &text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

// Passes on the result of replaceline; callers take 0 as replaced and anything else as the cue to
// append.
int replaceKey(const std::string &file, const char *key, const std::string &value)
{
    std::string path = file, name = key, text = value;
    return replaceline(path, name, text);
}

// Appends the lines, creating the file when it is not there; the file is
// replaced whole, as hostapd may read it at any moment.
bool appendLines(const std::string &file, const std::string &lines)
{
    std::string text;
    std::ifstream in(file, std::ios::binary);
    if (in) {
        std::stringstream whole;
        whole << in.rdbuf();
        text = whole.str();
    } else if (access(file.c_str(), F_OK) == 0) {
        oprintf("opening %s fail\n", file.c_str());
        return false;
    }
    // A file that does not end its last line would glue the first new line to it.
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    text += lines;
    return writeFileAtomicWithMode(file.c_str(), text.data(), text.size(), kHotspotConfMode, false) == 0;
}
} // namespace

namespace {
std::string keyValueIn(std::istream &in, const std::string &key)
{
    const std::string prefix = key + "=";
    std::string word;
    // The key must start the word: for "ssid", the word "ssid=Home" gives "Home", while
    // "ignore_broadcast_ssid=0" is passed over.
    while (in >> word)
        if (word.compare(0, prefix.size(), prefix) == 0)
            return word.substr(prefix.size());
    return std::string();
}
} // namespace

std::string getkeyvalue(const std::string &file, const std::string &key)
{
    std::ifstream in(file);
    if (!in) {
        oprintf("opening %s fail\n", file.c_str());
        return std::string();
    }
    return keyValueIn(in, key);
}

std::string keyValueOfText(const std::string &text, const std::string &key)
{
    std::istringstream in(text);
    return keyValueIn(in, key);
}

HotspotSave saveHotspotValue(const std::string &file, const std::string &key, const std::string &text)
{
    // Empty text changes nothing, whereas blanks go on and, for the passphrase, mean removal.
    if (text.empty() || !printable(text))
        return HOTSPOT_UNCHANGED;
    // Before any write: the copy replaceline writes keeps this mode.
    chmod(file.c_str(), kHotspotConfMode);
    if (key == "ssid") {
        if (blank(text))
            return HOTSPOT_UNCHANGED;
        // Bytes count, not characters: eleven characters of three bytes each make 33 and are
        // refused.
        if (text.size() > 32) {
            oprintf("hotspot name of %d bytes refused: at most 32\n", static_cast<int>(text.size()));
            return HOTSPOT_UNCHANGED;
        }
        if (replaceKey(file, "ssid", text) == 0)
            return HOTSPOT_NAME_SAVED;
        oprintf("replaceline %s %s %s fail\n", file.c_str(), key.c_str(), text.c_str());
        return appendLines(file, "ssid=" + text + "\n") ? HOTSPOT_NAME_SAVED : HOTSPOT_UNCHANGED;
    }
    if (key != "wpa_passphrase")
        return HOTSPOT_UNCHANGED;
    if (blank(text)) {
        oprintf("empty psk\n");
        replaceKey(file, "wpa_passphrase", " ");
        for (const auto &line : kSecurityLines)
            replaceKey(file, line[0], " ");
        return HOTSPOT_PSK_REMOVED;
    }
    bool ascii = true;
    for (unsigned char c : text)
        ascii = ascii && c < 0x7f;
    if (text.size() < 8 || text.size() > 63 || !ascii) {
        oprintf("hotspot passphrase of %d bytes refused: 8 to 63 printable ASCII characters\n", static_cast<int>(text.size()));
        return HOTSPOT_UNCHANGED;
    }
    // The security lines are written again here because an earlier removal may have blanked them.
    if (replaceKey(file, "wpa_passphrase", text) == 0) {
        for (const auto &line : kSecurityLines)
            replaceKey(file, line[0], line[1]);
        return HOTSPOT_PSK_SAVED;
    }
    std::string lines = "wpa_passphrase=" + text + "\n";
    for (const auto &line : kSecurityLines)
        lines += std::string(line[0]) + "=" + line[1] + "\n";
    return appendLines(file, lines) ? HOTSPOT_PSK_SAVED : HOTSPOT_UNCHANGED;
}
