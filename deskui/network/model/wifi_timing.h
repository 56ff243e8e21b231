#pragma once
// The fixed pauses of the Wi-Fi control (the scan's wait for results, the
// pauses of a connect, the DHCP restart, the monitor's period). Tests shorten
// them all by one divisor; the tools' own time limits are never shortened.

// 1 in the product.
extern int gWifiTimeDivisor;

// ms as the current divisor makes it (at least 1 ms).
int wifiPauseMs(int ms);
// Sleeps wifiPauseMs(ms).
void wifiPause(int ms);
