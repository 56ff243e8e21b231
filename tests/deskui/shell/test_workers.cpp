// Worker threads' job lists (bounded, newest first, the oldest dropped
// unrun), their shutdown, and the general and popup actions.
#include "shell_test_env.h"

#include "deskui/shell/actions.h"
#include "deskui/shell/bg_worker.h"
#include "deskui/shell/dialog_window.h"
#include "deskui/shell/progress_dialog.h"
#include "deskui/shell/window.h"

#include <SDL2/SDL.h>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace {

std::mutex sLogLock;
std::vector<std::string> sLog;

void note(const std::string &entry)
{
    std::lock_guard<std::mutex> hold(sLogLock);
    sLog.push_back(entry);
}

std::vector<std::string> logged()
{
    std::lock_guard<std::mutex> hold(sLogLock);
    return sLog;
}

// A job that records running and deletion; the first one can be held in
// work() until released, so the rest queue up behind it.
std::atomic<bool> sHold{false};
std::atomic<bool> sHeld{false};

class Job : public BGWorker {
public:
    Job(std::string name, bool holds = false) : mName(std::move(name)), mHolds(holds) {}
    ~Job() override { note(mName + " deleted"); }
    void work() override
    {
        note(mName + " work");
        if (mHolds) {
            sHeld = true;
            while (sHold)
                SDL_Delay(2);
        }
    }
    void notify() override { note(mName + " notify"); }

private:
    std::string mName;
    bool mHolds;
};

class Workers : public testing::Test {
protected:
    void SetUp() override
    {
        std::lock_guard<std::mutex> hold(sLogLock);
        sLog.clear();
        sHold = true;
        sHeld = false;
    }
    // Starts the holding job and waits until it runs.
    void busy(BGWorkThread &thread)
    {
        thread.addWorker(new Job("busy", true));
        while (!sHeld)
            SDL_Delay(1);
    }
    void waitIdle(BGWorkThread &thread, size_t entries)
    {
        for (int i = 0; i < 500 && (thread.queued() > 0 || logged().size() < entries); ++i)
            SDL_Delay(2);
    }
};

TEST_F(Workers, ABusyWorkerDropsTheOldestAndRunsTheRestNewestFirst)
{
    BGWorkThread thread(10);
    busy(thread);
    for (int i = 1; i <= 12; ++i)
        thread.addWorker(new Job("job" + std::to_string(i)));
    EXPECT_EQ(thread.queued(), 10);
    sHold = false;
    // busy: 3 entries, dropped: 2, each run job: 3.
    waitIdle(thread, 3 + 2 + 30);
    std::vector<std::string> expected = {"busy work", "job1 deleted", "job2 deleted", "busy notify", "busy deleted"};
    for (int i = 12; i >= 3; --i) {
        std::string name = "job" + std::to_string(i);
        for (const char *step : {" work", " notify", " deleted"})
            expected.push_back(name + step);
    }
    EXPECT_EQ(logged(), expected);
}

TEST_F(Workers, AWorkerOfOneKeepsOnlyTheNewestEffect)
{
    BGWorkThread thread(1);
    busy(thread);
    thread.addWorker(new Job("first"));
    thread.addWorker(new Job("second"));
    sHold = false;
    waitIdle(thread, 3 + 1 + 3);
    std::vector<std::string> expected = {"busy work",   "first deleted",   "busy notify",
                                         "busy deleted", "second work",    "second notify",
                                         "second deleted"};
    EXPECT_EQ(logged(), expected);
}

TEST_F(Workers, DestroyingWaitsForTheRunningJobAndDeletesTheQueuedOnesUnrun)
{
    auto *thread = new BGWorkThread(10);
    busy(*thread);
    thread->addWorker(new Job("page1"));
    thread->addWorker(new Job("page2"));
    SDL_Thread *destroyer = SDL_CreateThread(
        [](void *arg) {
            delete static_cast<BGWorkThread *>(arg);
            return 0;
        },
        "destroyer", thread);
    SDL_Delay(50);
    // Still waiting for the running job.
    EXPECT_EQ(logged(), std::vector<std::string>{"busy work"});
    sHold = false;
    SDL_WaitThread(destroyer, nullptr);
    std::vector<std::string> expected = {"busy work", "busy notify", "busy deleted", "page2 deleted", "page1 deleted"};
    EXPECT_EQ(logged(), expected);
}

int sCalls = 0;
int countCall(void *arg)
{
    ++sCalls;
    return *static_cast<int *>(arg);
}

TEST(Actions, GeneralActionCallsItsFunctionWithItsOwnArgument)
{
    int value = 42;
    GeneralAction action(countCall, &value, true);
    sCalls = 0;
    EXPECT_EQ(action.dowork(nullptr), 42);
    EXPECT_EQ(sCalls, 1);
    GeneralAction empty(nullptr, nullptr, true);
    EXPECT_EQ(empty.dowork(&value), -1);
}

class Recorded : public Action {
public:
    explicit Recorded(int *deleted) : mDeleted(deleted) {}
    ~Recorded() override { ++*mDeleted; }
    int dowork(void *) override { return 7; }

private:
    int *mDeleted;
};

TEST(Actions, TwoPopupsInOneFrameLeaveOnlyTheSecond)
{
    shelltest::loadBuiltInSkin();
    int deleted = 0;
    PopupDialogAction first(86, 86, false, new Recorded(&deleted));
    PopupDialogAction second(86, 86, false, new Recorded(&deleted));
    EXPECT_EQ(first.dowork(nullptr), 63);
    ASSERT_EQ(gPopupList.size(), 1u);
    OrvanisWindow *firstDialog = gPopupList.back();
    EXPECT_EQ(second.dowork(nullptr), 63);
    ASSERT_EQ(gPopupList.size(), 1u);
    EXPECT_NE(gPopupList.back(), firstDialog);
    // The first dialog went with its confirm action.
    EXPECT_EQ(deleted, 1);
    // The dialog runs the action it took over.
    auto *dialog = static_cast<DialogWindow *>(gPopupList.back());
    EXPECT_EQ(dialog->handleCode(4), 7);
    // Run again, the action has nothing left to hand over: a dialog without
    // confirm action, which closes on confirm.
    EXPECT_EQ(second.dowork(nullptr), 63);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(static_cast<DialogWindow *>(gPopupList.back())->handleCode(4), 60);
    clearPopupList();
}

TEST(Actions, AProgressActionStartsTheWorkUnderAFrozenScreen)
{
    shelltest::loadBuiltInSkin();
    int deleted = 0;
    {
        PopupProgressAction action(86, new Recorded(&deleted), true);
        EXPECT_EQ(action.dowork(nullptr), 63);
        ASSERT_EQ(gPopupList.size(), 1u);
        auto *dialog = static_cast<ProgressDialog *>(gPopupList.back());
        EXPECT_TRUE(dialog->hasSnapshot());
        dialog->quit();
        EXPECT_FALSE(dialog->busy());
        clearPopupList();
    }
    // The dialog that owned the work deleted it; the action did not again.
    EXPECT_EQ(deleted, 1);
    // An action that never ran still owns its work.
    {
        PopupProgressAction unused(86, new Recorded(&deleted), true);
    }
    EXPECT_EQ(deleted, 2);
}

} // namespace
