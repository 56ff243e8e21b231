#include "deskui/network/model/wpa_output.h"

#include "common/hex_digit.h"
#include "common/text_cut.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {
// A 32-byte SSID escaped whole is 128 characters.
constexpr size_t kEscapedSsidMax = 128;

// A decimal number at the start of text (after blanks, as strtol reads it);
// false when there is none. Values beyond an int are clamped.
bool readDecimal(const std::string &text, int *out)
{
    const char *start = text.c_str();
    char *end = nullptr;
    errno = 0;
    // Reading stops at the first character that is no digit, so "-67 dBm" gives -67; end still at
    // start means that nothing was read.
    long value = strtol(start, &end, 10);
    if (end == start)
        return false;
    // Matters where long is wider than int; where both have 32 bits, strtol has already clamped
    // the value.
    if (value > INT_MAX)
        value = INT_MAX;
    if (value < INT_MIN)
        value = INT_MIN;
    *out = static_cast<int>(value);
    return true;
}

std::string capped(const std::string &text, size_t max)
{
    return text.size() > max ? text.substr(0, max) : text;
}

std::string unescapedSsid(std::string text)
{
    if (text.find('\\') != std::string::npos)
        rxSsidFixUnicode(text, text.size());
    cutUtf8(text, kWifiSsidMax);
    return text;
}

// Splits at every character of separators; with keepEmpty the pieces between
// two separators in a row count, else they are skipped.
std::vector<std::string> split(const std::string &text, const char *separators, bool keepEmpty)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t end = text.find_first_of(separators, start);
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (keepEmpty || !piece.empty())
            pieces.push_back(piece);
        if (end == std::string::npos)
            break;
        // A separator at the very end puts start at text.size(), where substr is still valid and
        // gives an empty last piece. So "a\t" counts as two pieces with keepEmpty and as one
        // without.
        start = end + 1;
    }
    return pieces;
}

// The value of the first line of text that begins with key ("ssid=" is not
// found inside "bssid=", nor "RSSI=" inside "AVG_RSSI="); false when no line does.
bool lineValue(const std::string &text, const char *key, std::string *value)
{
    size_t keyLength = strlen(key);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        if (end - at >= keyLength && text.compare(at, keyLength, key) == 0) {
            *value = text.substr(at + keyLength, end - at - keyLength);
            if (!value->empty() && value->back() == '\r')
                value->pop_back();
            return true;
        }
        at = end + 1;
    }
    return false;
}

std::string firstWord(const std::string &text)
{
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return std::string();
    size_t end = text.find_first_of(" \t", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A state without a stage of its own, ASSOCIATING for one, becomes WIFI_STAGE_OTHER, on which
// wifiConnect keeps polling.
int stageOf(const std::string &state)
{
    if (state == "COMPLETED")
        return WIFI_STAGE_COMPLETED;
    if (state == "INACTIVE")
        return WIFI_STAGE_INACTIVE;
    if (state == "SCANNING")
        return WIFI_STAGE_SCANNING;
    if (state == "4WAY_HANDSHAKE")
        return WIFI_STAGE_4WAY_HANDSHAKE;
    return WIFI_STAGE_OTHER;
}

// Gives 0 both for a missing line and for a value that is not a number, so a caller cannot tell
// these from a real 0.
int decimalLine(const std::string &text, const char *key)
{
    std::string value;
    int number = 0;
    if (lineValue(text, key, &value))
        readDecimal(value, &number);
    return number;
}
} // namespace

size_t rxSsidFixUnicode(std::string &text, size_t length)
{
    if (length > text.size())
        length = text.size();
    if (length > kEscapedSsidMax)
        length = kEscapedSsidMax;
    std::string out;
    size_t i = 0;
    while (i < length) {
        char c = text[i];
        if (c == '\\' && i + 1 < length) {
            char kind = text[i + 1];
            if (kind == 'x' && i + 3 < length && hexDigitValue(text[i + 2]) >= 0 && hexDigitValue(text[i + 3]) >= 0) {
                out += static_cast<char>(hexDigitValue(text[i + 2]) * 16 + hexDigitValue(text[i + 3]));
                i += 4;
                continue;
            }
            const char *plain = nullptr;
            switch (kind) {
            case '\\': plain = "\\"; break;
            case '"': plain = "\""; break;
            case 'n': plain = "\n"; break;
            case 'r': plain = "\r"; break;
            case 't': plain = "\t"; break;
            case 'e': plain = "\033"; break;
            default: break;
            }
            if (plain) {
                out += plain;
                i += 2;
                continue;
            }
        }
        out += c;
        ++i;
    }
    cutUtf8(out, kWifiSsidMax);
    text = out;
    return text.size();
}

// Each key is searched from the top of the text, so the order of the lines does not matter and the
// first of two lines with the same key wins.
WPA_MSG parseWpaStatus(const char *bytes, size_t length)
{
    WPA_MSG msg;
    if (!bytes)
        return msg;
    std::string text(bytes, length > kWpaStatusMax ? kWpaStatusMax : length);
    std::string value;
    if (lineValue(text, "wpa_state=", &value))
        msg.stage = stageOf(firstWord(value));
    if (lineValue(text, "ip_address=", &value))
        msg.ip = capped(firstWord(value), kWifiIpMax);
    if (lineValue(text, "ssid=", &value))
        msg.ssid = unescapedSsid(value);
    msg.networkId = decimalLine(text, "id=");
    msg.rssi = decimalLine(text, "RSSI=");
    msg.noise = decimalLine(text, "NOISE=");
    msg.linkSpeed = decimalLine(text, "LINKSPEED=");
    msg.frequency = decimalLine(text, "FREQUENCY=");
    return msg;
}

// The switch goes by a field's place among the non-empty ones. A line that ends after its flags
// returns 4 and leaves the SSID empty, which makes parseScanResults drop it.
int lineToWifiScanItem(const std::string &line, WIFI_ITEM *item, const std::string &connectedSsid)
{
    *item = WIFI_ITEM();
    std::vector<std::string> fields = split(line, "\t", false);
    int taken = 0;
    for (const std::string &field : fields) {
        switch (taken) {
        case 0:
            item->bssid = capped(field, kWifiBssidMax);
            break;
        case 1:
            if (!readDecimal(field, &item->frequency))
                item->frequency = 0;
            break;
        case 2:
            if (!readDecimal(field, &item->level))
                item->level = kWifiNoLevel;
            break;
        case 3:
            item->flags = capped(field, kWifiFlagsMax);
            item->encrypted = field.find("WPA") != std::string::npos || field.find("WEP") != std::string::npos;
            break;
        case 4:
            item->ssid = unescapedSsid(field);
            item->connected = !item->ssid.empty() && item->ssid == connectedSsid;
            break;
        // A sixth field is not looked at; the count returned stays 5.
        default:
            return taken;
        }
        ++taken;
    }
    return taken;
}

// Empty fields keep their place, so the flags remain fields[3] even when the BSSID before them is
// empty.
int lineToWifiSavedItem(const std::string &line, WIFI_ITEM *item)
{
    *item = WIFI_ITEM();
    std::vector<std::string> fields = split(line, "\t", true);
    int count = static_cast<int>(fields.size());
    // An empty first field leaves the -1 that the fresh item starts with, the same result as a
    // field without a number.
    if (count > 0 && !fields[0].empty() && !readDecimal(fields[0], &item->networkId))
        item->networkId = -1;
    if (count > 1)
        item->ssid = unescapedSsid(fields[1]);
    if (count > 3) {
        item->flags = capped(fields[3], kWifiFlagsMax);
        // [CURRENT] wins when the flags carry both marks.
        if (fields[3].find("[CURRENT]") != std::string::npos)
            item->savedState = WIFI_SAVED_CURRENT;
        else if (fields[3].find("[DISABLED]") != std::string::npos)
            item->savedState = WIFI_SAVED_DISABLED;
    }
    return count;
}

std::vector<WIFI_ITEM> parseScanResults(const char *bytes, size_t length, const std::string &connectedSsid)
{
    std::vector<WIFI_ITEM> items;
    if (!bytes)
        return items;
    std::string text(bytes, length > kWpaOutputMax ? kWpaOutputMax : length);
    for (const std::string &line : split(text, "\r\n", false)) {
        WIFI_ITEM item;
        lineToWifiScanItem(line, &item, connectedSsid);
        // A heading without TABs is a single field, so it has no SSID and goes out here.
        if (item.ssid.empty())
            continue;
        bool seen = false;
        // Of several access points sharing a name, the first one listed supplies the BSSID, level
        // and flags. The search stays short, as the list ends at 32 items.
        for (const WIFI_ITEM &earlier : items)
            seen = seen || earlier.ssid == item.ssid;
        if (seen)
            continue;
        items.push_back(item);
        if (static_cast<int>(items.size()) == kWifiListMax)
            break;
    }
    return items;
}

// Unlike in a scan, entries with the same SSID are all kept up to the limit; each has a network
// number of its own that commands can act on.
std::vector<WIFI_ITEM> parseSavedNetworks(const char *bytes, size_t length)
{
    std::vector<WIFI_ITEM> items;
    if (!bytes)
        return items;
    std::string text(bytes, length > kWpaOutputMax ? kWpaOutputMax : length);
    for (const std::string &line : split(text, "\n", false)) {
        WIFI_ITEM item;
        int fields = lineToWifiSavedItem(line, &item);
        if (item.ssid.empty() || fields < 4)
            continue;
        items.push_back(item);
        if (static_cast<int>(items.size()) == kWifiListMax)
            break;
    }
    return items;
}

int parseNetworkNumber(const char *bytes, size_t length)
{
    if (!bytes)
        return -1;
    std::string text(bytes, length > 15 ? 15 : length);
    std::string first = text.substr(0, text.find('\n'));
    // The digit is demanded here because strtol would read "FAIL" as 0, which is a valid network
    // number, and would also accept blanks or a sign.
    if (first.empty() || first[0] < '0' || first[0] > '9')
        return -1;
    errno = 0;
    long number = strtol(first.c_str(), nullptr, 10);
    // Both tests are needed: with a 64-bit long, 2147483648 raises no ERANGE but exceeds an int,
    // while with a 32-bit long ERANGE is the only sign of overflow.
    if (errno == ERANGE || number > INT_MAX)
        return -1;
    return static_cast<int>(number);
}
