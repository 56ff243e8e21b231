/*
 * Divides the Wi-Fi pauses by one global divisor and sleeps for the result.
 */
#include "deskui/network/model/wifi_timing.h"

#include <chrono>
#include <thread>

int gWifiTimeDivisor = 1;

int wifiPauseMs(int ms)
{
    int divisor = gWifiTimeDivisor > 0 ? gWifiTimeDivisor : 1;
    int scaled = ms / divisor;
    // 1000 / 3000 gives 0, raised to 1.
    return scaled > 0 ? scaled : 1;
}

void wifiPause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(wifiPauseMs(ms)));
}
