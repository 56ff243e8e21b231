#pragma once
// The two modes of the Wi-Fi chip and the switch between them: the station
// (wpa_supplicant and the DHCP client udhcpc) and the access point (hostapd
// and the DHCP server udhcpd on a fixed address). Entering one ends the
// other's daemons. Both take a few seconds and belong on a worker thread.
// One switch runs at a time: the hotspot page's switch and the Wi-Fi
// monitor's own correction can ask at once, and two switches interleaved
// start two access points, of which leaving the mode ends only one.

// Leaves access-point mode (ending every hostapd when hostapdPid, the one
// found running, is positive) and starts the station daemons.
void switch2WpaMode(int hostapdPid);
// Leaves station mode and starts the access point from /etc/wifi/hostapd.conf.
void swicth2ApMode();
// Ends the access point's daemons without starting the station (the hotspot
// switched off while Wi-Fi is off).
void stopAccessPoint();

// Where the modes' daemons read their configuration.
constexpr const char *kHostapdConf = "/etc/wifi/hostapd.conf";
constexpr const char *kUdhcpdConf = "/etc/wifi/udhcpd.conf";
