#pragma once
#include "deskui/network/model/store_servers.h"
#include <string>
#include <vector>

// The store server list read at start.

// The whole run of the menu: start-up, the frame loop, shutdown. Returns the
// exit status (0; start-up failures end the process with 2).
int deskuiMain(int argc, char **argv);

// Sets "orvani_show" to "no", closes the mixer, quits TTF and SDL, logs
// "quit"; a non-zero code ends the process with it.
void cleanup(int code);

// Reads /mnt/SDCARD/System/storeurls.json into gStoreUrls and settles gStoreUrl.
void loadStoreUrls();
