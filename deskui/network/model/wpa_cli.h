#pragma once
// One run of wpa_cli on the station interface, and the forms in which names
// and passphrases go to it.
#include <string>
#include <vector>

// wpa_cli -p /etc/wifi/sockets -i wlan0 <command...>; the output of the run
// goes into *output (its own pipe, so concurrent runs never mix). The exit
// status, -1 when it could not run or took longer than its limit.
int wpaCli(const std::vector<std::string> &command, std::string *output = nullptr);

// The SSID as the supplicant's hexadecimal form (no quotes), so that no byte
// of a name (a quote, a line break, a NUL) can reach its configuration as
// anything but the name.
std::string ssidOperand(const std::string &ssid);

// A passphrase the supplicant accepts: 8 to 63 printable ASCII characters,
// or 64 hexadecimal digits (a raw key).
bool isValidWifiPassphrase(const std::string &passphrase);
// The psk operand of a valid passphrase: quoted text, or the 64 digits bare.
std::string pskOperand(const std::string &passphrase);

// How long one run may take: the tool itself gives up on the supplicant after 10 s.
constexpr int kWpaCliTimeoutMs = 12000;
