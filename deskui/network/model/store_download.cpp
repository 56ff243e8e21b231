/*
 * Runs a store download on a detached worker thread, while a second detached thread reads wget's
 * log for progress. Both hold the DownloadJob through a shared_ptr, so it outlives whichever of
 * them ends first. The job's lock guards its state, flags and child pid, and changed is signalled
 * when ended is set. The worker leaves through finish on each of its paths; a cancel sets a flag
 * and kills the current tool, and the worker acts on the flag at its next check. Where
 * sCurrentLock and a job's lock are both held, sCurrentLock is taken first.
 */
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
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

int gStoreNetworkTimeoutSeconds = 30;

class DownloadJob {
public:
    explicit DownloadJob(const DownloadRequest &request) : req(request) {}
    DownloadRequest req;
    std::mutex lock;
    std::condition_variable changed;
    int state = 0;
    bool ended = false;
    // Not reset once set. It stops the next tool from starting when a cancel falls between two
    // tools, while child is -1.
    bool cancelled = false;
    pid_t child = -1; // the tool running now, or -1
};

namespace {
// The whole download may take long on a slow link, but not for ever; the
// tool's own time-out ends a server that stops answering much sooner.
constexpr int kDownloadDeadlineMs = 30 * 60 * 1000;
constexpr int kUnzipDeadlineMs = 5 * 60 * 1000;
constexpr int kEndWaitMs = 5000;
constexpr int kMonitorPeriodMs = 600;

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
int runTool(DownloadJob &job, const std::vector<std::string> &argv, int timeoutMs)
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
    // The wait is done without the lock, so that cancelDownload can take it and kill the child
    // meanwhile.
    int status = waitOrKill(pid, argv[0], timeoutMs);
    std::lock_guard<std::mutex> hold(job.lock);
    job.child = -1;
    return status;
}

bool unpackArchive(DownloadJob &job, const std::string &archive)
{
    const DownloadRequest &req = job.req;
    // An empty sha256 skips this check. The comparison is of text, so the expected digest must be
    // in lower case; an unreadable archive gives "" and is refused as well.
    if (!req.sha256.empty()) {
        std::string digest = sha256OfFile(archive);
        if (digest != req.sha256) {
            oprintf("%s: digest %s is not the index's %s\n", archive.c_str(), digest.c_str(), req.sha256.c_str());
            return false;
        }
    }
    std::string why;
    if (!checkZipFile(archive, req.topFolder, &why)) {
        oprintf("%s refused: %s\n", archive.c_str(), why.c_str());
        return false;
    }
    // The result is ignored because the folder may already exist; if it could not be made, mkdtemp
    // fails next.
    mkdir(req.unpackDir.c_str(), 0777);
    std::string staging = req.unpackDir + "/.unpack-XXXXXX";
    if (!mkdtemp(&staging[0])) {
        oprintf("cannot make %s: %s\n", staging.c_str(), strerror(errno));
        return false;
    }
    // 1 is unzip's "warnings only"; anything above is a failed unpack.
    int rc = runTool(job, {"unzip", "-o", "-qq", archive, "-d", staging}, kUnzipDeadlineMs);
    // The flag is read again because a cancel can arrive just after unzip ended well, and nothing
    // should then be moved into place.
    bool ok = (rc == 0 || rc == 1) && !isCancelled(job);
    if (!ok)
        oprintf("unzip of %s failed %d\n", archive.c_str(), rc);
    // What unzip wrote is checked again before it is moved into place.
    if (ok && treeHoldsLinks(staging)) {
        oprintf("%s unpacked a link, refused\n", archive.c_str());
        ok = false;
    }
    if (ok)
        ok = moveEntriesInto(staging, req.unpackDir) == 0;
    // Reached whether the unpack worked or not, so the staging folder is cleared in both cases.
    removeTree(staging);
    return ok;
}

void runDownload(DownloadHandle job)
{
    const DownloadRequest &req = job->req;
    oprintf("thread download %s\n", req.url.c_str());
    const std::string name = archiveNameOf(req.url);
    report(*job, DOWNLOAD_STARTED);
    // An old log would make the monitor report the previous download's progress for this one.
    unlink(WGET_LOG_FILE);
    mkdir(req.folder.c_str(), 0777);
    int rc = runTool(*job,
                     {"wget-ssl", "-c", "-o", WGET_LOG_FILE, "-P", req.folder,
                      "--timeout=" + std::to_string(gStoreNetworkTimeoutSeconds), "--tries=3", req.url},
                     kDownloadDeadlineMs);
    // A partly fetched archive stays in the folder on this path, which is what lets a later "-c"
    // continue it.
    if (rc != 0) {
        bool cancelled = isCancelled(*job);
        oprintf(cancelled ? "thread download canceled.\n" : "thread download failed %d\n", rc);
        finish(*job, cancelled ? DOWNLOAD_CANCELLED : DOWNLOAD_FAILED);
        return;
    }
    oprintf("download done %d.\n", rc);
    report(*job, DOWNLOAD_DOWNLOADED);
    oprintf("unzip start.\n");
    if (isCancelled(*job)) {
        oprintf("thread download canceled.\n");
        finish(*job, DOWNLOAD_CANCELLED);
        return;
    }
    if (!req.unpack) {
        // onState gets DOWNLOAD_DOWNLOADED a second time here, so it must tolerate the repeat;
        // finish is what wakes the waiters.
        finish(*job, DOWNLOAD_DOWNLOADED);
        return;
    }
    report(*job, DOWNLOAD_EXTRACTING);
    const std::string archive = req.folder + "/" + name;
    bool ok = unpackArchive(*job, archive);
    // A refused or broken archive is not kept for the next "-c" to continue.
    unlink(archive.c_str());
    oprintf("remove %s zip done.\n", archive.c_str());
    // The cancel is looked at before ok, since a killed unzip also leaves ok false and would
    // otherwise be reported as a failure.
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
