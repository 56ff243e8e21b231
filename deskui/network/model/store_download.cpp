#include "deskui/network/model/store_download.h"

#include "common/child_process.h"
#include "common/logger.h"
#include "deskui/network/model/file_tree.h"
#include "deskui/network/model/sha256.h"
#include "deskui/network/model/wget_log.h"
#include "deskui/network/model/zip_check.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <pthread.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

int gStoreNetworkTimeoutSeconds = 30;
int gStoreStallSeconds = 15;

class DownloadJob {
public:
    explicit DownloadJob(const DownloadRequest &request) : req(request) {}
    DownloadRequest req;
    std::mutex lock;
    std::condition_variable changed;
    int state = 0;
    bool ended = false;
    bool cancelled = false;
    StoreFailure failure = StoreFailure::None;
    std::string shortFolder; // the folder that ran out of space, "" for the target
    pid_t child = -1; // the tool running now, or -1
};

namespace {
// The whole download may take long on a slow link, but not for ever; the
// tool's own time-out ends a server that stops answering much sooner.
constexpr int kDownloadDeadlineMs = 30 * 60 * 1000;
constexpr int kUnzipDeadlineMs = 5 * 60 * 1000;
constexpr int kEndWaitMs = 5000;
constexpr int kMonitorPeriodMs = 600;
// How often a running tool's output is measured against its bounds.
constexpr int kWatchPeriodMs = 100;
// Less than this in gStoreStallSeconds is no progress.
constexpr uint64_t kStallBytes = 1024;
// wget's exit statuses for a file it could not write and a certificate it
// did not trust.
constexpr int kWgetFileError = 3;
constexpr int kWgetCertificateError = 5;
using Clock = std::chrono::steady_clock;

std::mutex sCurrentLock;
DownloadHandle sCurrent;

// The callback runs with the lock released, so it may call downloadState or cancelDownload on this
// same job without deadlocking.
void report(DownloadJob &job, int state)
{
    {
        std::lock_guard<std::mutex> hold(job.lock);
        job.state = state;
    }
    if (job.req.onState)
        job.req.onState(DOWNLOAD_MSG{state}, job.req.ctx);
}

// The final state is stored before ended, so a waiter woken by ended reads the right one. onState
// runs before ended is set, so a callback that waits for its own job would only sit out the time
// limit.
void finish(DownloadJob &job, int state)
{
    report(job, state);
    std::lock_guard<std::mutex> hold(job.lock);
    job.ended = true;
    job.changed.notify_all();
}

bool isCancelled(DownloadJob &job)
{
    std::lock_guard<std::mutex> hold(job.lock);
    return job.cancelled;
}

// Runs argv without a shell, its pid kept in the job so a cancel can kill
// it; its exit status, or -1 (not started, cancelled, killed, over its time).
int runTool(DownloadJob &job, const std::vector<std::string> &argv, int timeoutMs,
            const std::function<StoreFailure()> &watch = nullptr)
{
    int pid;
    {
        // Under the job's lock, so a cancel either comes before (and nothing
        // starts) or sees the pid.
        std::lock_guard<std::mutex> hold(job.lock);
        if (job.cancelled) {
            oprintf("cannot run %s: cancelled\n", argv[0].c_str());
            return -1;
        }
        pid = startQuiet(argv);
        if (pid < 0)
            return -1;
        job.child = pid;
    }
    StoreFailure stopped = StoreFailure::None;
    int status = watch ? waitOrKillWatched(pid, argv[0], timeoutMs, kWatchPeriodMs,
                                           [&] {
                                               stopped = watch();
                                               return stopped == StoreFailure::None;
                                           })
                       : waitOrKill(pid, argv[0], timeoutMs);
    std::lock_guard<std::mutex> hold(job.lock);
    job.child = -1;
    if (stopped != StoreFailure::None)
        job.failure = stopped;
    return status;
}

void fail(DownloadJob &job, StoreFailure failure, const std::string &shortFolder = std::string())
{
    std::lock_guard<std::mutex> hold(job.lock);
    if (job.failure == StoreFailure::None) {
        job.failure = failure;
        if (failure == StoreFailure::NoSpace)
            job.shortFolder = shortFolder;
    }
}

uint64_t fileBytes(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// Ends a download that grows past its bound or receives next to nothing
// for gStoreStallSeconds (a server that stalls or trickles).
class DownloadWatch {
public:
    DownloadWatch(const std::string &archive, uint64_t maxBytes)
        : mArchive(archive), mMaxBytes(maxBytes), mMark(fileBytes(archive)), mMarkTime(Clock::now())
    {
    }

    bool tooLarge(uint64_t bytes)
    {
        if (mMaxBytes && bytes > mMaxBytes) {
            oprintf("%s: %llu bytes, more than the %llu it may have\n", mArchive.c_str(),
                    static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(mMaxBytes));
            return true;
        }
        return false;
    }

    StoreFailure operator()()
    {
        uint64_t bytes = fileBytes(mArchive);
        if (tooLarge(bytes))
            return StoreFailure::TooLarge;
        if (bytes >= mMark + kStallBytes) {
            mMark = bytes;
            mMarkTime = Clock::now();
        } else if (Clock::now() - mMarkTime > std::chrono::seconds(gStoreStallSeconds)) {
            oprintf("%s: no progress for %d s\n", mArchive.c_str(), gStoreStallSeconds);
            return StoreFailure::NoAnswer;
        }
        return StoreFailure::None;
    }

private:
    std::string mArchive;
    uint64_t mMaxBytes;
    uint64_t mMark;
    Clock::time_point mMarkTime;
};

// Ends an unzip that writes more than the entries declared (a lying
// header) or fills the file system.
class UnpackWatch {
public:
    UnpackWatch(const std::string &staging, const std::string &target, uint64_t declared)
        : mStaging(staging), mTarget(target), mDeclared(declared)
    {
    }

    StoreFailure operator()()
    {
        if (treeFileBytes(mStaging) > mDeclared) {
            oprintf("%s: unzip wrote more than the %llu bytes declared\n", mStaging.c_str(),
                    static_cast<unsigned long long>(mDeclared));
            return StoreFailure::BadArchive;
        }
        if (freeBytesAt(mTarget) < kStoreSpaceReserveBytes / 2) {
            oprintf("%s: the file system is nearly full\n", mTarget.c_str());
            return StoreFailure::NoSpace;
        }
        return StoreFailure::None;
    }

private:
    std::string mStaging, mTarget;
    uint64_t mDeclared;
};

StoreFailure wgetFailure(int rc, const std::string &folder)
{
    if (rc == kWgetCertificateError)
        return StoreFailure::Certificate;
    if (rc == kWgetFileError && freeBytesAt(folder) < kStoreSpaceReserveBytes)
        return StoreFailure::NoSpace;
    return StoreFailure::NoAnswer;
}

bool unpackArchive(DownloadJob &job, const std::string &archive)
{
    const DownloadRequest &req = job.req;
    if (!req.sha256.empty()) {
        std::string digest = sha256OfFile(archive);
        if (digest != req.sha256) {
            oprintf("%s: digest %s is not the index's %s\n", archive.c_str(), digest.c_str(), req.sha256.c_str());
            fail(job, StoreFailure::BadArchive);
            return false;
        }
    }
    std::string why;
    ZipSummary summary;
    if (!checkZipFile(archive, req.topFolder, &why, &summary)) {
        oprintf("%s refused: %s\n", archive.c_str(), why.c_str());
        fail(job, StoreFailure::BadArchive);
        return false;
    }
    mkdir(req.unpackDir.c_str(), 0777);
    if (req.maxUnpackedBytes && summary.declaredBytes > req.maxUnpackedBytes) {
        oprintf("%s refused: its entries declare %llu bytes, more than %llu\n", archive.c_str(),
                static_cast<unsigned long long>(summary.declaredBytes),
                static_cast<unsigned long long>(req.maxUnpackedBytes));
        fail(job, StoreFailure::TooLarge);
        return false;
    }
    const uint64_t freeBytes = freeBytesAt(req.unpackDir);
    if (summary.declaredBytes + kStoreSpaceReserveBytes > freeBytes) {
        oprintf("%s refused: its entries declare %llu bytes, %llu are free\n", archive.c_str(),
                static_cast<unsigned long long>(summary.declaredBytes), static_cast<unsigned long long>(freeBytes));
        fail(job, StoreFailure::NoSpace);
        return false;
    }
    std::string staging = req.unpackDir + "/" UNPACK_FOLDER_PREFIX "XXXXXX";
    if (!mkdtemp(&staging[0])) {
        oprintf("cannot make %s: %s\n", staging.c_str(), strerror(errno));
        fail(job, StoreFailure::NoSpace);
        return false;
    }
    // 1 is unzip's "warnings only"; anything above is a failed unpack.
    int rc = runTool(job, {"unzip", "-o", "-qq", archive, "-d", staging}, kUnzipDeadlineMs,
                     UnpackWatch(staging, req.unpackDir, summary.declaredBytes));
    bool ok = (rc == 0 || rc == 1) && !isCancelled(job);
    if (!ok) {
        oprintf("unzip of %s failed %d\n", archive.c_str(), rc);
        fail(job, StoreFailure::BadArchive);
    }
    // One that ended between two looks is measured once more.
    if (ok) {
        StoreFailure after = UnpackWatch(staging, req.unpackDir, summary.declaredBytes)();
        if (after != StoreFailure::None) {
            fail(job, after);
            ok = false;
        }
    }
    // What unzip wrote is checked again before it is moved into place: the
    // one folder the check accepted, nothing beside it, no link below it.
    if (ok && !holdsOnlyFolder(staging, req.topFolder)) {
        oprintf("%s unpacked more than its folder %s, refused\n", archive.c_str(), req.topFolder.c_str());
        fail(job, StoreFailure::BadArchive);
        ok = false;
    }
    if (ok && treeHoldsLinks(staging)) {
        oprintf("%s unpacked a link, refused\n", archive.c_str());
        fail(job, StoreFailure::BadArchive);
        ok = false;
    }
    if (ok && replaceFolder(staging + "/" + req.topFolder, req.unpackDir + "/" + req.topFolder) != 0) {
        fail(job, StoreFailure::NoSpace);
        ok = false;
    }
    removeTree(staging);
    return ok;
}

// The tool is told to follow no redirect: one could lead from HTTPS to
// plain HTTP, or anywhere else than the server the user chose.
std::vector<std::string> wgetArguments(const DownloadRequest &req)
{
    return {"wget-ssl", "-c", "-o", WGET_LOG_FILE, "-P", req.folder,
            "--timeout=" + std::to_string(gStoreNetworkTimeoutSeconds), "--tries=3", "--max-redirect=0", req.url};
}

bool knownScheme(const std::string &url)
{
    return url.compare(0, 8, "https://") == 0 || url.compare(0, 7, "http://") == 0;
}

void runDownload(DownloadHandle job)
{
    // "marketdownloader" cut to the 15 characters the kernel keeps of a
    // thread's name.
    pthread_setname_np(pthread_self(), "marketdownloade");
    const DownloadRequest &req = job->req;
    oprintf("thread download %s\n", req.url.c_str());
    const std::string name = archiveNameOf(req.url);
    const std::string archive = req.folder + "/" + name;
    report(*job, DOWNLOAD_STARTED);
    unlink(WGET_LOG_FILE);
    mkdir(req.folder.c_str(), 0777);
    int rc = -1;
    DownloadWatch watch(archive, req.maxDownloadBytes);
    if (!knownScheme(req.url) || name.empty())
        oprintf("not a URL to fetch: %s\n", req.url.c_str());
    else
        rc = runTool(*job, wgetArguments(req), kDownloadDeadlineMs, std::ref(watch));
    // A fast link may bring it all between two looks.
    if (rc == 0 && watch.tooLarge(fileBytes(archive))) {
        fail(*job, StoreFailure::TooLarge);
        rc = -1;
    }
    if (rc != 0) {
        bool cancelled = isCancelled(*job);
        oprintf(cancelled ? "thread download canceled.\n" : "thread download failed %d\n", rc);
        // Before the partial archive is removed: that frees the space whose
        // lack may be the failure.
        if (!cancelled)
            fail(*job, wgetFailure(rc, req.folder), req.folder);
        // Nothing of a failed or cancelled download stays behind.
        unlink(archive.c_str());
        finish(*job, cancelled ? DOWNLOAD_CANCELLED : DOWNLOAD_FAILED);
        return;
    }
    oprintf("download done %d.\n", rc);
    report(*job, DOWNLOAD_DOWNLOADED);
    oprintf("unzip start.\n");
    if (isCancelled(*job)) {
        unlink(archive.c_str());
        oprintf("thread download canceled.\n");
        finish(*job, DOWNLOAD_CANCELLED);
        return;
    }
    if (!req.unpack) {
        finish(*job, DOWNLOAD_DOWNLOADED);
        return;
    }
    report(*job, DOWNLOAD_EXTRACTING);
    bool ok = unpackArchive(*job, archive);
    // A refused or broken archive is not kept for the next "-c" to continue.
    unlink(archive.c_str());
    oprintf("remove %s zip done.\n", archive.c_str());
    if (isCancelled(*job)) {
        oprintf("thread download canceled.\n");
        finish(*job, DOWNLOAD_CANCELLED);
    } else if (!ok) {
        finish(*job, DOWNLOAD_FAILED);
    } else {
        oprintf("unzip done.\n");
        finish(*job, DOWNLOAD_EXTRACTED);
    }
    oprintf("thread download term.\n");
}

void monitorDownload(DownloadHandle job)
{
    std::unique_lock<std::mutex> hold(job->lock);
    while (!job->ended) {
        if (job->changed.wait_for(hold, std::chrono::milliseconds(kMonitorPeriodMs), [&] { return job->ended; }))
            break;
        // Reading the log and calling back without the lock keeps the worker and a cancel from
        // being held up. It is taken again before ended is read.
        hold.unlock();
        WGET_MSG msg = readWgetLog(WGET_LOG_FILE);
        if (job->req.onProgress)
            job->req.onProgress(msg, job->req.ctx);
        hold.lock();
    }
}
} // namespace

std::string archiveNameOf(const std::string &url)
{
    // "packs/game.zip" gives "game.zip", a text without a slash is returned whole, and one ending
    // in a slash gives "".
    size_t slash = url.find_last_of('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

void cancelDownload(const DownloadHandle &job)
{
    if (!job)
        return;
    std::lock_guard<std::mutex> hold(job->lock);
    if (job->ended)
        return;
    job->cancelled = true;
    if (job->child > 0) {
        oprintf("kill download...\n");
        kill(job->child, SIGKILL);
        oprintf("kill download done.\n");
    }
}

int waitForDownloadEnd(const DownloadHandle &job, int timeoutMs)
{
    if (!job)
        return 0;
    std::unique_lock<std::mutex> hold(job->lock);
    // With a timeout of 0 this is a plain query, which is how startDownload asks whether the
    // current job has ended.
    job->changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return job->ended; });
    return job->ended ? job->state : 0;
}

StoreFailure downloadFailure(const DownloadHandle &job)
{
    if (!job)
        return StoreFailure::None;
    std::lock_guard<std::mutex> hold(job->lock);
    return job->state == DOWNLOAD_FAILED ? job->failure : StoreFailure::None;
}

std::string downloadShortFolder(const DownloadHandle &job)
{
    if (!job)
        return std::string();
    std::lock_guard<std::mutex> hold(job->lock);
    if (job->state != DOWNLOAD_FAILED || job->failure != StoreFailure::NoSpace)
        return std::string();
    return job->shortFolder.empty() ? job->req.unpackDir : job->shortFolder;
}

int downloadState(const DownloadHandle &job)
{
    if (!job)
        return 0;
    std::lock_guard<std::mutex> hold(job->lock);
    return job->state;
}

void cancelRunningDownload()
{
    DownloadHandle running;
    {
        // The handle is copied so that sCurrentLock is not held during the wait of up to
        // kEndWaitMs; the copy also keeps the job alive.
        std::lock_guard<std::mutex> hold(sCurrentLock);
        running = sCurrent;
    }
    cancelDownload(running);
    waitForDownloadEnd(running, kEndWaitMs);
}

DownloadHandle startDownload(const DownloadRequest &request)
{
    // Held to the end, so two callers cannot both replace the same job. A second caller may
    // therefore block while the first waits for the old download.
    std::lock_guard<std::mutex> hold(sCurrentLock);
    if (sCurrent && waitForDownloadEnd(sCurrent, 0) == 0) {
        oprintf("download_kill in download_start\n");
        cancelDownload(sCurrent);
        if (waitForDownloadEnd(sCurrent, kEndWaitMs) == 0)
            oprintf("the ended download has not finished yet\n");
    }
    auto job = std::make_shared<DownloadJob>(request);
    try {
        std::thread(runDownload, job).detach();
    } catch (const std::system_error &error) {
        oprintf("cannot start the download thread: %s\n", error.what());
        return nullptr;
    }
    // Without a monitor the download still runs and reports its states; only onProgress is not
    // called.
    try {
        std::thread(monitorDownload, job).detach();
    } catch (const std::system_error &error) {
        oprintf("download monitor not started: %s\n", error.what());
    }
    sCurrent = job;
    return job;
}
