/*
 * Switches wlan0 off and on by running the system's network tools in a fixed order; the result of
 * stop_wifi tells a caller whether restart_wifi is called for later.
 */
#include "wifi_control.h"

#include "clock.h"
#include "commands.h"

#include "common/process_lookup.h"

bool stop_wifi()
{
    const char *down[] = {"ifconfig", "wlan0", "down", nullptr};
    cmd_run(down);
    // Has to be asked before the killall, which would make the answer false.
    bool supplicantRan = check_process_exist("wpa_supplicant", 1, 0) > 0;
    if (supplicantRan) {
        const char *kill[] = {"killall", "-15", "wpa_supplicant", nullptr};
        cmd_run(kill);
    }
    const char *killDhcp[] = {"killall", "-15", "udhcpc", nullptr};
    cmd_run(killDhcp);
    // killall sends its signal without waiting for the processes to end, so they get this time to
    // finish.
    clock_sleep_scaled_ms(1000);
    return supplicantRan;
}

void restart_wifi()
{
    const char *down[] = {"ifconfig", "wlan0", "down", nullptr};
    const char *killSupplicant[] = {"killall", "-15", "wpa_supplicant", nullptr};
    const char *killDhcp[] = {"killall", "-15", "udhcpc", nullptr};
    const char *up[] = {"ifconfig", "wlan0", "up", nullptr};
    const char *supplicant[] = {"wpa_supplicant", "-B", "-D", "nl80211", "-iwlan0", "-c",
                                "/etc/wifi/wpa_supplicant.conf", "-O", "/etc/wifi/sockets", nullptr};
    const char *dhcp[] = {"udhcpc", "-i", "wlan0", nullptr};
    // Leftover processes go before new ones start, so that two supplicants or DHCP clients never
    // compete for wlan0.
    cmd_run(down);
    cmd_run(killSupplicant);
    cmd_run(killDhcp);
    cmd_run(up);
    cmd_run(supplicant);
    cmd_start(dhcp);
}
