#pragma once
// Work that must not block the frame loop runs on worker threads: a
// BGWorkThread holds a short job list, runs the newest job first and, when
// full, drops the oldest unrun. Jobs reach the user interface only by posting
// SDL user events and through the locked caches.
#include <SDL2/SDL.h>
#include <list>
#include <string>

class BGWorker {
public:
    virtual ~BGWorker() = default;
    // Runs on the worker thread.
    virtual void work() = 0;
    // Runs on the worker thread right after work (typically posts 25).
    virtual void notify() = 0;
};

// Runs a program named by a catalogue or a theme (an LED effect script). It
// gets the command as one program path, never through a shell, so nothing in
// the name can add commands.
class BGEffectWorker : public BGWorker {
public:
    explicit BGEffectWorker(std::string command) : mCommand(std::move(command)) {}
    void work() override;
    void notify() override {}
    const std::string &command() const { return mCommand; }

private:
    std::string mCommand;
};

class BGWorkThread {
public:
    explicit BGWorkThread(int max);
    ~BGWorkThread();
    BGWorkThread(const BGWorkThread &) = delete;
    BGWorkThread &operator=(const BGWorkThread &) = delete;

    // Takes over the job; any thread. Always 0.
    int addWorker(BGWorker *job);
    // Jobs waiting to run (tests).
    int queued();

private:
    static int work_thread(void *self);

    int mMax;
    SDL_mutex *mLock;
    SDL_cond *mCond;
    std::list<BGWorker *> mJobs; // newest first
    SDL_Thread *mThread = nullptr;
    bool mRun = true;
};

// The LED effect worker of the background changes; one job at most, so a
// newer effect replaces one not yet started. Runs for the whole process.
extern BGWorkThread mBGEffectThread;
