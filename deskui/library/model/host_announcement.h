#pragma once
// The netplay host announcement: what a handheld that starts a game in host
// mode leaves for the outside service that broadcasts it on the network.
#include <string>

#define HOST_MSG_FILE "/tmp/host_msg"

// The host's IPv4 address on wlan0 as "ip addr show wlan0" reports it, or
// the empty text.
std::string hostWlanAddress();

// Writes HOST_MSG_FILE for a game being hosted; iconPath null takes the
// game's thumbnail. 0 when written, -1 without a wlan0 address or when the
// file could not be written.
int createHostFile(const char *label, const char *gamePath, const char *iconPath, int gameType,
                   const char *emuLabel);
