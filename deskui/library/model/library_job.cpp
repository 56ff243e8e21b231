/*
 * Runs one library job on its own thread: start() keeps the body and its argument and raises
 * sScanning, run() names the thread and stores the body's result, and wait() joins it and hands
 * the result back, which leaves the object ready for another start.
 */
#include "deskui/library/model/library_job.h"
#include "deskui/library/model/scan_progress.h"

#include "common/logger.h"

#include <cstring>

LibraryJob::~LibraryJob()
{
    wait();
}

void *LibraryJob::run(void *self)
{
    LibraryJob *job = static_cast<LibraryJob *>(self);
    // Named from inside, before the body runs: thread names are limited to
    // 15 characters by the kernel.
    pthread_setname_np(pthread_self(), job->mName.substr(0, 15).c_str());
    job->mResult = job->mBody(job->mArg);
    return nullptr;
}

int LibraryJob::start(const char *name, LibraryJobBody body, void *arg)
{
    if (mStarted || !body)
        return -1;
    mBody = body;
    mArg = arg;
    mName = name ? name : "";
    mResult = -1;
    // Set before the thread exists: a quick body could otherwise clear sScanning first and have it
    // raised again after its end.
    sScanningCount = 0;
    sTotalCount = 0;
    sScanning = true;
    int rc = pthread_create(&mThread, nullptr, run, this);
    if (rc != 0) {
        oprintf("create thread %s fail: %s\n", mName.c_str(), strerror(rc));
        sScanning = false;
        return -1;
    }
    mStarted = true;
    return 0;
}

int LibraryJob::wait()
{
    if (!mStarted)
        return -1;
    pthread_join(mThread, nullptr);
    mStarted = false;
    return mResult;
}
