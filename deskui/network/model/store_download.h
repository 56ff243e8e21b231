#pragma once
// The store's background downloader: one download at a time through
// wget-ssl, its archive checked (its digest when the index names one, its
// entry names always) and unpacked by unzip into a staging folder that is
// then moved into place, so a failed or cancelled install leaves nothing
// half-written. Each download has its own context: an old download that is
// ended reports to its own callbacks, never to those of the next one, and its
// tools are stopped by their pids.
#include "deskui/network/model/store_records.h"

#include <cstdint>
#include <memory>
#include <string>

// Why a download ended in state 4 (or none), for the notice the pages show.
enum class StoreFailure {
    None,
    NoAnswer,    // no connection, a server error, a redirect, or no progress for a while
    Certificate, // the server's certificate was not trusted
    BadArchive,  // refused by its digest or its entries, or unzip failed on it
    TooLarge,    // more than the index declared, or than an archive may hold
    NoSpace,     // the target's file system would be too full
};

struct DownloadRequest {
    std::string url;
    std::string folder;    // where the archive is saved
    bool unpack = false;
    std::string unpackDir; // where its entries end up
    std::string topFolder; // the one folder every entry must lie in ("" for any)
    std::string sha256;    // the archive's expected digest, or ""
    uint64_t maxDownloadBytes = 0; // the archive is refused beyond this
    uint64_t maxUnpackedBytes = 0; // its entries' sizes may add up to this
    // Called on the download's own thread with each state; ctx as given.
    void (*onState)(DOWNLOAD_MSG msg, void *ctx) = nullptr;
    // Called about every 0.6 s while the tool runs, with what its log says.
    void (*onProgress)(const WGET_MSG &msg, void *ctx) = nullptr;
    void *ctx = nullptr;
};

class DownloadJob;
using DownloadHandle = std::shared_ptr<DownloadJob>;

// Ends the running download (when there is one, waiting for its end) and
// starts this one on its own thread. Null when the thread cannot start.
DownloadHandle startDownload(const DownloadRequest &request);
// Ends this download: its tool is killed by pid and it reports 5 unless it
// had already ended. Harmless on an ended one or null.
void cancelDownload(const DownloadHandle &job);
// Ends whatever download runs.
void cancelRunningDownload();
// The end state (4, 5 or 7) once the download has ended, waiting at most
// timeoutMs; 0 when it still runs then.
int waitForDownloadEnd(const DownloadHandle &job, int timeoutMs);
// The last state the download reported (0 before its start).
int downloadState(const DownloadHandle &job);
// Why the download failed (None while it runs or when it did not fail).
StoreFailure downloadFailure(const DownloadHandle &job);
// The folder that ran out of space (the archive's or the target's) when the
// download failed for want of space, else "".
std::string downloadShortFolder(const DownloadHandle &job);

// The archive's file name of a URL: the text after its last "/".
std::string archiveNameOf(const std::string &url);

// wget-ssl's per-attempt network time-out and tries (every wait has an end).
extern int gStoreNetworkTimeoutSeconds;
// A download that receives less than a kilobyte in this long is ended.
extern int gStoreStallSeconds;
// Left free on the target's file system by an unpack.
constexpr uint64_t kStoreSpaceReserveBytes = 16ull << 20;
