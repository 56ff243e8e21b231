/*
 * Runs wpa_cli from an argument vector and shapes SSIDs and passphrases into its operands;
 * pskOperand only picks the bare or the quoted form, so isValidWifiPassphrase has to pass first.
 */
#include "deskui/network/model/wpa_cli.h"

#include "common/child_process.h"
#include "deskui/network/model/wpa_output.h"

namespace {
bool allHex(const std::string &text)
{
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}
} // namespace

int wpaCli(const std::vector<std::string> &command, std::string *output)
{
    std::vector<std::string> argv = {"wpa_cli", "-p", "/etc/wifi/sockets", "-i", "wlan0"};
    argv.insert(argv.end(), command.begin(), command.end());
    std::string ignored;
    return runCaptured(argv, kWpaCliTimeoutMs, kWpaOutputMax, output ? output : &ignored);
}

std::string ssidOperand(const std::string &ssid)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The unsigned type keeps the index in range for bytes above 0x7f: 0xc3 gives the digits 12
    // and 3, "c3".
    for (unsigned char c : ssid) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

bool isValidWifiPassphrase(const std::string &passphrase)
{
    if (passphrase.size() == 64)
        return allHex(passphrase);
    if (passphrase.size() < 8 || passphrase.size() > 63)
        return false;
    // Bytes above 0x7f fail either way: where char is signed they are negative, else they exceed
    // 0x7e.
    for (char c : passphrase)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

std::string pskOperand(const std::string &passphrase)
{
    if (passphrase.size() == 64 && allHex(passphrase))
        return passphrase;
    return "\"" + passphrase + "\"";
}
