#pragma once
// The store's work behind its pages: the server's address turned into URLs,
// the index download and its wait, package downloads with their progress,
// and removal of an installed package. No SDL: what the pages must hear
// goes out as command codes through gStoreEventSink.
#include "deskui/network/model/store_download.h"
#include "deskui/network/model/store_index.h"

#include <atomic>
#include <memory>
#include <string>

enum StoreEvent {
    STORE_EVENT_REDRAW = 25,
    STORE_EVENT_INSTALLED = 41,
    STORE_EVENT_FAILED = 42,
    STORE_EVENT_INDEX_REFRESHED = 43,
};

// Posts a code to the user-interface thread; null until the menu sets it.
extern int (*gStoreEventSink)(int code);

// The server's base URL from a store address. An address without a scheme
// is fetched over HTTPS with the server's certificate checked; plain HTTP
// only when the address itself says "http://" (a server list entry the user
// wrote so). Trailing slashes are dropped.
std::string storeBaseUrl(const char *address);
// The index archive's URL and a package's archive URL.
std::string storeIndexUrl(const char *address);
std::string storePackageUrl(const char *address, const char *package);

// The last state of an index download (0 while none ended).
extern std::atomic<int> s_cacheDownStatus;

// Deletes the index cache for another server (or the same one afresh);
// the generation counts such discards, so a page built from the old index
// knows to fetch again.
void discardStoreCache();
int storeCacheGeneration();

// Deletes the index cache and starts downloading the index archive of the
// address, to be unpacked into the store root. The download's handle.
DownloadHandle storeUpdateCache(const char *address);
// Ends the running index download (it reports 5); does not wait.
void cancelIndexDownload();
// Why the last index download failed, or why its index held nothing
// (BadArchive); None after a good one.
StoreFailure lastIndexFailure();
// The folder the last index download ran out of space in, or "".
std::string lastIndexShortFolder();
void clearIndexFailure();
// At start, before the catalogue reads the apps: puts back what installs
// interrupted by a kill moved aside and removes their leftovers.
void storeStartUpCleanup();
// The most a package archive the index declares at that size may take.
uint64_t packageDownloadBound(uint32_t declaredSize);

// storeUpdateCache and the wait for that download's own end state (4, 5 or
// 7), bounded; the state, or 0 when it did not end in time (it is then ended).
int storeDownloadIndexAndWait(const char *address);
// The parsed index; when it has no category and downloadWhenEmpty is set,
// the index is downloaded first and parsed again.
std::unique_ptr<DB_STORE_SERVER> MarketCacheUpdate(bool downloadWhenEmpty, const char *address);

// The progress of the package download, for the detail window.
WGET_MSG packageProgress();
void clearPackageProgress();
// Starts downloading and installing a package into the installed-apps
// folder; it reports 41 (installed) or 42 (failed) through the sink, a
// cancelled one neither. Null when the name is not safe or nothing started.
DownloadHandle startPackageDownload(const char *address, const DB_STORE_ITEM &item);

// Deletes the installed package's folder; a name that is not one safe path
// component deletes nothing. 0 when the folder is gone, -1 otherwise.
int removePackageFolder(const char *package);
