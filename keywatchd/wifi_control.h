#pragma once
// Wi-Fi down while the panel is off, and up again after.

// Takes the interface down and ends the supplicant and the DHCP client;
// true when a supplicant was running, so the caller knows to restart it.
bool stop_wifi();
void restart_wifi();
