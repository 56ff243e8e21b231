#pragma once
// The store's index as the pages see it: one server record with its
// categories, each with its packages. Text members keep the widths the
// index format has always had, so a long name from a server is cut, never
// overrun.
#include <cstdint>

constexpr int kStoreMaxCategories = 16;
constexpr int kStoreMaxPackages = 256;

struct DB_STORE_ITEM {
    char package[32];
    char label[128];
    char description[256];
    uint32_t size; // bytes
    char version[32];
    char date[16];
    char category[128];
    // The archive's SHA-256 in hexadecimal when the index names one ("sha256"),
    // else empty: the download is then checked by the transport alone.
    char sha256[65];
};

struct DB_STORE_CATEGORY {
    char package[32];
    char label[128];
    char description[256];
    DB_STORE_ITEM items[kStoreMaxPackages];
    int itemCount; // what the category file's "count" says, bounded by what was filled
    char version[32];
    char date[16];
    char category[128];
};

struct DB_STORE_SERVER {
    char package[32];
    DB_STORE_CATEGORY categories[kStoreMaxCategories];
    int categoryCount; // the index's "count", bounded by what was filled
    char cache[1024];
    char label[128];
    char description[256];
    char version[32];
    char date[16];
};

// The state a download reports to its callback.
enum DownloadState {
    DOWNLOAD_STARTED = 2,
    DOWNLOAD_DOWNLOADED = 3,
    DOWNLOAD_FAILED = 4,
    DOWNLOAD_CANCELLED = 5,
    DOWNLOAD_EXTRACTING = 6,
    DOWNLOAD_EXTRACTED = 7,
};

struct DOWNLOAD_MSG {
    int32_t state;
};

// What the download tool's log says about the running download.
struct WGET_MSG {
    char fileName[256];
    int32_t totalLength; // bytes
    int32_t percent;     // 0-100
    int32_t downloaded;  // KiB while running; the byte count from the final line
};
