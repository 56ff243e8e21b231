#pragma once
// The index cache a store server sends: "index.json" with the categories and
// one file per category with its packages, parsed into DB_STORE_SERVER.
#include "deskui/network/model/store_records.h"

#include <cstddef>
#include <memory>
#include <string>

#define STORE_ROOT "/mnt/UDISK/Store/"
#define STORE_CACHE_DIR "/mnt/UDISK/Store//.cache"
#define STORE_DOWNLOADS_DIR "/mnt/UDISK/Downloads"
#define STORE_APPS_DIR "/mnt/UDISK/Apps"

// Fills *out from the text of "index.json": the server's members and its
// categories (at most 16) without their packages. Zeroes *out first; false
// when the text is not a JSON object.
bool parseStoreIndexText(const char *text, size_t length, DB_STORE_SERVER *out);
// Fills a category from the text of its own file: its members replace those
// from the index, and its packages (at most 256) are added. False when the
// text is not a JSON object (the category is then left as it was).
bool parseStoreCategoryText(const char *text, size_t length, DB_STORE_CATEGORY *out);

// The whole index of a cache folder: "index.json" and each category's file.
// Missing or invalid files leave the record (or that category) empty.
std::unique_ptr<DB_STORE_SERVER> storeParseFolder(const std::string &cacheDir);
// The same on the store's own cache folder.
std::unique_ptr<DB_STORE_SERVER> storeParse();

// A package or category name used as one path component and one URL
// component: letters, digits, '.', '_', '-', not "." or "..", not empty.
bool isSafePackageName(const char *name);
