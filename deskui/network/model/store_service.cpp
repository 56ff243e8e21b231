/*
 * Runs the index download and the package downloads on top of startDownload, which ends a running
 * download before it starts the next, so an index refresh and an install never run side by side.
 * An index download is started, waited for and judged on the caller's thread, and its outcome is
 * kept under sIndexLock for the pages to query. A package download returns at once, and its
 * callbacks pass progress and the end state on from the download's thread. Both unpack below fixed
 * roots, which the start-up cleanup also covers.
 */
#include "deskui/network/model/store_service.h"

#include "common/logger.h"
#include "deskui/network/model/file_tree.h"

#include <cstring>
#include <mutex>

int (*gStoreEventSink)(int code) = nullptr;
std::atomic<int> s_cacheDownStatus{0};

namespace {
// The index download's bound: the tool's own time-outs end it sooner.
constexpr int kIndexWaitMs = 3 * 60 * 1000;
// An index is a few JSON files and icons: far below these.
constexpr uint64_t kIndexArchiveMaxBytes = 16ull << 20;
constexpr uint64_t kIndexUnpackedMaxBytes = 64ull << 20;
// No app of the handheld comes near this; a package whose entries claim
// more is a bomb, not an app.
constexpr uint64_t kPackageUnpackedMaxBytes = 1ull << 30;
// A package may come a little larger than the index says (a server's own
// rounding); one without a size has only the ceiling.
constexpr uint64_t kPackageSizeMarginMin = 64 * 1024;

// Guards the four index variables below, since a cancel may come from another thread than the one
// waiting for the download.
std::mutex sIndexLock;
DownloadHandle sIndexJob;
// Asked before the index download may have started: it is ended as it starts.
bool sIndexCancelAsked = false;
StoreFailure sIndexFailure = StoreFailure::None;
std::string sIndexShortFolder;

std::mutex sProgressLock;
WGET_MSG sDownProcess;

void post(int code)
{
    // A sink result other than 0 means the code was not queued; it is logged and dropped, not
    // retried.
    if (gStoreEventSink && gStoreEventSink(code) != 0)
        oprintf("store event %d not posted\n", code);
}

void indexState(DOWNLOAD_MSG msg, void *)
{
    s_cacheDownStatus = msg.state;
}

// Started, downloaded, extracting and cancelled states post nothing, so a page that cancels must
// update itself.
void packageState(DOWNLOAD_MSG msg, void *)
{
    if (msg.state == DOWNLOAD_EXTRACTED)
        post(STORE_EVENT_INSTALLED);
    else if (msg.state == DOWNLOAD_FAILED)
        post(STORE_EVENT_FAILED);
}

void packageProgressCb(const WGET_MSG &msg, void *)
{
    {
        std::lock_guard<std::mutex> hold(sProgressLock);
        sDownProcess = msg;
    }
    // Posted after the lock is released, so a sink that reads packageProgress() at once cannot
    // deadlock.
    post(STORE_EVENT_REDRAW);
}
} // namespace

std::string storeBaseUrl(const char *address)
{
    std::string url = address ? address : "";
    if (url.compare(0, 7, "http://") != 0 && url.compare(0, 8, "https://") != 0)
        url = "https://" + url;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

std::string storeIndexUrl(const char *address)
{
    return storeBaseUrl(address) + "/store/cache.zip";
}

std::string storePackageUrl(const char *address, const char *package)
{
    return storeBaseUrl(address) + "/store/packages/" + package + ".zip";
}

namespace {
std::atomic<int> sCacheGeneration{0};
} // namespace

void discardStoreCache()
{
    removeTree(STORE_CACHE_DIR);
    ++sCacheGeneration;
}

int storeCacheGeneration()
{
    return sCacheGeneration;
}

DownloadHandle storeUpdateCache(const char *address)
{
    removeTree(STORE_CACHE_DIR);
    s_cacheDownStatus = 0;
    DownloadRequest request;
    request.url = storeIndexUrl(address);
    request.folder = STORE_DOWNLOADS_DIR;
    request.unpack = true;
    request.unpackDir = STORE_ROOT;
    request.topFolder = ".cache";
    request.maxDownloadBytes = kIndexArchiveMaxBytes;
    request.maxUnpackedBytes = kIndexUnpackedMaxBytes;
    request.onState = indexState;
    // Called before sIndexLock is taken, because it may wait for an earlier download to end and
    // would block cancels and queries meanwhile.
    DownloadHandle job = startDownload(request);
    std::lock_guard<std::mutex> hold(sIndexLock);
    sIndexJob = job;
    sIndexFailure = job ? StoreFailure::None : StoreFailure::NoAnswer;
    sIndexShortFolder.clear();
    return job;
}

void cancelIndexDownload()
{
    DownloadHandle job;
    {
        std::lock_guard<std::mutex> hold(sIndexLock);
        // The flag and the handle are handled under one lock: a cancel that comes before the new
        // handle is stored is seen by storeDownloadIndexAndWait, a later one finds the handle.
        sIndexCancelAsked = true;
        job = sIndexJob;
    }
    oprintf("index download cancelled\n");
    cancelDownload(job);
}

StoreFailure lastIndexFailure()
{
    std::lock_guard<std::mutex> hold(sIndexLock);
    return sIndexFailure;
}

std::string lastIndexShortFolder()
{
    std::lock_guard<std::mutex> hold(sIndexLock);
    return sIndexShortFolder;
}

void clearIndexFailure()
{
    std::lock_guard<std::mutex> hold(sIndexLock);
    sIndexFailure = StoreFailure::None;
    sIndexShortFolder.clear();
    // The cancel request lasts until this call; without it the next storeDownloadIndexAndWait
    // would cancel its download right after starting it.
    sIndexCancelAsked = false;
    sIndexJob.reset();
}

uint64_t packageDownloadBound(uint32_t declaredSize)
{
    if (declaredSize == 0)
        return kPackageUnpackedMaxBytes;
    // The margin is 1/64 of the size but at least 64 KiB, so the share counts above 4 MiB: 1000000
    // gives 1065536, 6400000 gives 6500000. The sum is 64-bit, so a size near the 32-bit limit
    // does not wrap.
    uint64_t margin = declaredSize / 64;
    return uint64_t(declaredSize) + (margin > kPackageSizeMarginMin ? margin : kPackageSizeMarginMin);
}

void storeStartUpCleanup()
{
    recoverInterruptedInstalls(STORE_APPS_DIR);
    recoverInterruptedInstalls(STORE_ROOT);
}

int storeDownloadIndexAndWait(const char *address)
{
    DownloadHandle job = storeUpdateCache(address);
    if (!job)
        return DOWNLOAD_FAILED;
    {
        std::lock_guard<std::mutex> hold(sIndexLock);
        if (sIndexCancelAsked)
            cancelDownload(job);
    }
    int state = waitForDownloadEnd(job, kIndexWaitMs);
    if (state == 0) {
        oprintf("index download over its time\n");
        cancelDownload(job);
        // The result is ignored on purpose: state stays 0, so a timeout is recorded as NoAnswer
        // and not as a cancel.
        waitForDownloadEnd(job, 5000);
    }
    StoreFailure failure = state == 0 ? StoreFailure::NoAnswer : downloadFailure(job);
    // The returned state is still 7 here; only lastIndexFailure() tells an empty index from a good
    // one.
    if (state == DOWNLOAD_EXTRACTED && storeParse()->categoryCount == 0) {
        oprintf("the index names no category\n");
        failure = StoreFailure::BadArchive;
    }
    std::string shortFolder = downloadShortFolder(job);
    std::lock_guard<std::mutex> hold(sIndexLock);
    sIndexFailure = failure;
    sIndexShortFolder = shortFolder;
    return state;
}

std::unique_ptr<DB_STORE_SERVER> MarketCacheUpdate(bool downloadWhenEmpty, const char *address)
{
    std::unique_ptr<DB_STORE_SERVER> server = storeParse();
    if (server->categoryCount == 0 && downloadWhenEmpty) {
        storeDownloadIndexAndWait(address);
        oprintf("parse downloaded json\n");
        server = storeParse();
    }
    return server;
}

WGET_MSG packageProgress()
{
    std::lock_guard<std::mutex> hold(sProgressLock);
    return sDownProcess;
}

void clearPackageProgress()
{
    std::lock_guard<std::mutex> hold(sProgressLock);
    memset(&sDownProcess, 0, sizeof(sDownProcess));
}

DownloadHandle startPackageDownload(const char *address, const DB_STORE_ITEM &item)
{
    // The name becomes part of the URL and the one folder the entries must lie in, so it is
    // checked before either is built.
    if (!isSafePackageName(item.package)) {
        oprintf("package name refused: %s\n", item.package);
        return nullptr;
    }
    DownloadRequest request;
    request.url = storePackageUrl(address, item.package);
    request.folder = STORE_DOWNLOADS_DIR;
    request.unpack = true;
    request.unpackDir = STORE_APPS_DIR;
    request.topFolder = item.package;
    request.sha256 = item.sha256;
    request.maxDownloadBytes = packageDownloadBound(item.size);
    request.maxUnpackedBytes = kPackageUnpackedMaxBytes;
    request.onState = packageState;
    request.onProgress = packageProgressCb;
    oprintf("download %s\n", request.url.c_str());
    // Cleared before the start, as clearing afterwards could wipe the new download's first report.
    clearPackageProgress();
    return startDownload(request);
}

int removePackageFolder(const char *package)
{
    // Without this check an empty name would delete the whole apps folder, and ".." its parent.
    if (!isSafePackageName(package)) {
        oprintf("package name refused: %s\n", package ? package : "");
        return -1;
    }
    return removeTree(std::string(STORE_APPS_DIR) + "/" + package);
}
