#pragma once
#include <string>
#include <vector>

// The store server list read at start.
struct StoreUrl {
    std::string name;
    std::string url;
};
extern std::vector<StoreUrl> gStoreUrls;
// The store used when the list names none; a setting of its own.
extern const char *const kDefaultStoreHost;

// The whole run of the menu: start-up, the frame loop, shutdown. Returns the
// exit status (0; start-up failures end the process with 2).
int deskuiMain(int argc, char **argv);

// Sets "orvani_show" to "no", closes the mixer, quits TTF and SDL, logs
// "quit"; a non-zero code ends the process with it.
void cleanup(int code);

// Reads /mnt/SDCARD/System/storeurls.json into gStoreUrls and settles gStoreUrl.
void loadStoreUrls();
