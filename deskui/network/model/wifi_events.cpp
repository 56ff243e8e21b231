/*
 * Forwards Wi-Fi event codes to the installed sink and drops them silently while there is none.
 */
#include "deskui/network/model/wifi_events.h"

#include "common/logger.h"

int (*gWifiEventSink)(int code) = nullptr;

void postWifiEvent(const char *function, int line, int code)
{
    if (!gWifiEventSink)
        return;
    if (gWifiEventSink(code) != 0)
        oprintf("%s %d Failed to push SDL event %d\n", function, line, code);
}
