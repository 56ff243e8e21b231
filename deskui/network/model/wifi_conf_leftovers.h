#pragma once
// The temporary files that a save of the Wi-Fi configuration (the station's
// wpa_supplicant.conf, the access point's hostapd.conf) left when the menu
// was killed in it: copies of the passphrases, which nothing else removes.

constexpr const char *kWpaSupplicantConf = "/etc/wifi/wpa_supplicant.conf";

// Removes the leftovers beside both files; the menu's start runs it before
// any save. Also removes the "hostapd.conf.XXXXXX" copies that saves made
// before they were named as every atomic save is (mixed-case or with a
// digit, as mkstemp makes them). The number removed.
int removeLeftoverWifiSaves();
