#pragma once
// What the Wi-Fi control tells the menu, in the numbers of the menu's command
// codes. The menu installs the sink that turns them into user events; the
// control itself knows nothing of SDL.
enum WifiEvent {
    WIFI_EVENT_SCAN_DONE = 28,
    WIFI_EVENT_CONNECTED = 30,
    WIFI_EVENT_CONNECT_FAILED = 40,
    WIFI_EVENT_FORGOTTEN = 57,
};

// Posts code to the user-interface thread; 0 on success, -1 when refused.
// Null until the menu installs it (events then go nowhere).
extern int (*gWifiEventSink)(int code);

// Posts through the sink; a refusal is logged with the caller's name and line.
void postWifiEvent(const char *function, int line, int code);
#define POST_WIFI_EVENT(code) postWifiEvent(__func__, __LINE__, (code))
