#pragma once
// The store servers the menu knows: the list the SD card's storeurls.json
// names and the built-in default, and the address in use (gStoreUrl of the
// settings).
#include <string>
#include <vector>

struct StoreUrl {
    std::string name;
    std::string url;
};
extern std::vector<StoreUrl> gStoreUrls;
// The store used when the list names none; a setting of its own. Without a
// scheme: it is fetched over HTTPS.
extern const char *const kDefaultStoreHost;
