#pragma once
// The access point's name and passphrase in hostapd's configuration file
// (key=value lines; no other line is touched). The file holds a
// passphrase, so every write leaves it readable by its owner only.
#include <string>

// The value of the first white-space-separated word of the file that begins
// with key and "="; empty when there is none or the file cannot be read.
std::string getkeyvalue(const std::string &file, const std::string &key);
// The same over the file's text.
std::string keyValueOfText(const std::string &text, const std::string &key);

// What saving a typed value did.
enum HotspotSave {
    HOTSPOT_UNCHANGED,     // empty or blank text, or a value hostapd cannot take
    HOTSPOT_NAME_SAVED,    // the name line replaced or appended
    HOTSPOT_PSK_SAVED,     // the passphrase and the security lines
    HOTSPOT_PSK_REMOVED,   // an open access point now
};

// Saves a typed name ("ssid", 1 to 32 bytes) or passphrase ("wpa_passphrase":
// 8 to 63 characters, or blanks for none). Never logs the passphrase.
HotspotSave saveHotspotValue(const std::string &file, const std::string &key, const std::string &text);

// The mode of the file after a save.
constexpr unsigned kHotspotConfMode = 0600;
