#pragma once
// The hand-off of a long library job (game counts at start-up, opening a
// game list's database, the database check before the search across all
// emulators) to a short-lived named thread. The user-interface thread starts
// it, draws its progress screen while sScanning is set, then calls wait().
//
//   LibraryJob job;
//   job.start("enableswapthread", prepare_job, nullptr);
//   ... draw until sScanning clears ...
//   job.wait();
#include <pthread.h>
#include <string>

using LibraryJobBody = int (*)(void *arg);

class LibraryJob {
public:
    LibraryJob() = default;
    LibraryJob(const LibraryJob &) = delete;
    LibraryJob &operator=(const LibraryJob &) = delete;
    // Joins a job that was never waited for.
    ~LibraryJob();

    // Sets sScanning, zeroes sScanningCount and sTotalCount and starts the
    // body on a thread of that name (at most 15 characters are kept). The
    // body clears sScanning as its last act. When the thread cannot start,
    // sScanning is cleared again, so no progress screen waits for ever.
    // 0 on success, -1 on failure.
    int start(const char *name, LibraryJobBody body, void *arg);
    // Waits for the thread's end; the body's result, or -1 without a thread.
    int wait();
    bool running() const { return mStarted; }

private:
    static void *run(void *self);

    pthread_t mThread{};
    bool mStarted = false;
    std::string mName;
    LibraryJobBody mBody = nullptr;
    void *mArg = nullptr;
    int mResult = -1;
};
