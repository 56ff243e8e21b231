/*
 * Defines the store server list, empty at start, and the default host.
 */
#include "deskui/network/model/store_servers.h"

std::vector<StoreUrl> gStoreUrls;
const char *const kDefaultStoreHost = "store.orvani.net";
