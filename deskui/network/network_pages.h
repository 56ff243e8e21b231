#pragma once
// The network part in the running menu: its pages registered by window
// type, and the Wi-Fi control started before the first frame and stopped
// at shutdown, with what it tells the menu (user events, the status bar's
// Wi-Fi status) wired in.

enum NetworkWindowType {
    NETWORK_TYPE_WIFI = 25,
    NETWORK_TYPE_BLUETOOTH = 29,
    NETWORK_TYPE_HOTSPOT = 38,
};

// The Wi-Fi, hotspot and Bluetooth pages inside the generic list window,
// and the store's pages.
void registerNetworkPages();

// What the framework reads from the network part (status_sources.h: the
// bars, the status and hot-plug threads, the audio re-open) and the sink of
// its events, wired to the Wi-Fi monitor and the Bluetooth link.
void installNetworkSources();

// The menu's start-up: the leftovers of interrupted saves of the Wi-Fi
// configuration removed, the event sink and the status sources, the choice
// between station and access-point mode, the Wi-Fi monitor, the Bluetooth
// manager link and its reader.
void startNetwork();
// The menu's shutdown: a store download ended, the Wi-Fi monitor and the
// Bluetooth reader told to stop (each waited for at most 0.5 s).
void stopNetwork();
