/*
 * Runs queued jobs one at a time on a thread of their own. addWorker puts a job at the front and
 * signals; work_thread takes it from there, runs work and then notify, and deletes it. mLock
 * guards the list and the run flag.
 */
#include "deskui/shell/bg_worker.h"

#include "common/child_process.h"
#include "common/logger.h"

void BGEffectWorker::work()
{
    if (mCommand.empty())
        return;
    // Its exit status means nothing to the menu.
    runProgram({mCommand});
}

BGWorkThread::BGWorkThread(int max) : mMax(max), mLock(SDL_CreateMutex()), mCond(SDL_CreateCond())
{
    // Started last, when the members the thread uses are already set up.
    mThread = SDL_CreateThread(work_thread, "bgworker", this);
    if (!mThread)
        oprintf("create bgworker thread fail: %s\n", SDL_GetError());
}

BGWorkThread::~BGWorkThread()
{
    SDL_LockMutex(mLock);
    mRun = false;
    SDL_CondSignal(mCond);
    SDL_UnlockMutex(mLock);
    // Waits for a job in progress to finish; only then may the lock and condition be destroyed.
    if (mThread)
        SDL_WaitThread(mThread, nullptr);
    SDL_DestroyCond(mCond);
    SDL_DestroyMutex(mLock);
    for (BGWorker *job : mJobs)
        delete job;
    mJobs.clear();
}

int BGWorkThread::addWorker(BGWorker *job)
{
    SDL_LockMutex(mLock);
    // A running job has already left the list and is not counted. The empty check keeps back()
    // valid for a maximum of 0.
    while (!mJobs.empty() && static_cast<int>(mJobs.size()) >= mMax) {
        delete mJobs.back();
        mJobs.pop_back();
    }
    mJobs.push_front(job);
    SDL_CondSignal(mCond);
    SDL_UnlockMutex(mLock);
    return 0;
}

int BGWorkThread::queued()
{
    SDL_LockMutex(mLock);
    int count = static_cast<int>(mJobs.size());
    SDL_UnlockMutex(mLock);
    return count;
}

int BGWorkThread::work_thread(void *self)
{
    auto *thread = static_cast<BGWorkThread *>(self);
    SDL_LockMutex(thread->mLock);
    while (thread->mRun) {
        if (thread->mJobs.empty()) {
            SDL_CondWait(thread->mCond, thread->mLock);
            continue;
        }
        BGWorker *job = thread->mJobs.front();
        thread->mJobs.pop_front();
        // Released during the job, so addWorker need not wait for a slow one.
        SDL_UnlockMutex(thread->mLock);
        job->work();
        job->notify();
        delete job;
        SDL_LockMutex(thread->mLock);
    }
    SDL_UnlockMutex(thread->mLock);
    return 0;
}

BGWorkThread mBGEffectThread(1);
