// The readers' watch on the suspend flags: what it says after each way the
// flags come and go, seen through its descriptor as a reader sees it.
#include "sandbox_support.h"
#include "suspend_watch.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kFolder = "/tmp/suspend_watch_test";
const std::string kSuspend = kFolder + "/system_suspend";
const std::string kStayAlive = kFolder + "/stay_alive";

void touch(const std::string &path)
{
    sandbox::writeFile(path, "1\n");
}

// As a reader: waits for the descriptor (a change must show there), then
// takes what it says.
bool wantedAfterChange(SuspendWatch *watch)
{
    // poll skips a negative descriptor, so without the check below a watch that has none would
    // wait the full five seconds and then fail.
    struct pollfd ready = {watch->fd, POLLIN, 0};
    if (watch->fd >= 0) {
        EXPECT_EQ(poll(&ready, 1, 5000), 1) << "no change seen";
    }
    suspend_watch_update(watch);
    return suspend_watch_frames_wanted(watch);
}

// Frames are wanted unless the suspend flag is there without the stay-alive flag. With both
// present, or with neither, the answer is true.
TEST(SuspendWatch, FollowsTheFlagsHoweverTheyChange)
{
    struct Step {
        const char *what;
        std::function<void()> change;
        bool wanted;
    };
    // The steps run in order on the same folder, each starting from the files the one before left.
    // An unrelated file must wake the reader too, yet leave the answer as it was.
    const Step steps[] = {
        {"kept awake, not suspended", [] { touch(kStayAlive); }, true},
        {"suspended", [] { unlink(kStayAlive.c_str()); touch(kSuspend); }, false},
        {"another file comes", [] { touch(kFolder + "/other"); }, false},
        {"kept awake", [] { touch(kStayAlive); }, true},
        {"stay-alive moved away", [] { rename(kStayAlive.c_str(), (kFolder + "/kept").c_str()); }, false},
        {"stay-alive moved back", [] { rename((kFolder + "/kept").c_str(), kStayAlive.c_str()); }, true},
        {"both go", [] { unlink(kStayAlive.c_str()); unlink(kSuspend.c_str()); }, true},
        {"suspend flag renamed into place",
         [] { touch(kFolder + "/system_suspend.tmp-1"); rename((kFolder + "/system_suspend.tmp-1").c_str(), kSuspend.c_str()); },
         false},
        {"suspend flag removed", [] { unlink(kSuspend.c_str()); }, true},
    };
    // The folder has to exist before the watch is opened, or there is no descriptor to wait on.
    mkdir(kFolder.c_str(), 0755);
    SuspendWatch watch;
    suspend_watch_open(&watch, kFolder.c_str(), "system_suspend", "stay_alive");
    ASSERT_GE(watch.fd, 0);
    EXPECT_TRUE(suspend_watch_frames_wanted(&watch));
    for (const Step &step : steps) {
        step.change();
        // The change is complete before the wait starts, so a step that makes two changes is
        // judged by its end state.
        EXPECT_EQ(wantedAfterChange(&watch), step.wanted) << step.what;
    }
    suspend_watch_close(&watch);
    // rmdir removes just an empty folder, so the file that the steps left behind goes first.
    unlink((kFolder + "/other").c_str());
    rmdir(kFolder.c_str());
}

TEST(SuspendWatch, FlagsThereAtTheStartCount)
{
    mkdir(kFolder.c_str(), 0755);
    touch(kSuspend);
    SuspendWatch watch;
    suspend_watch_open(&watch, kFolder.c_str(), "system_suspend", "stay_alive");
    // Asked before any change arrives, so the answer must come from the flags found at opening.
    EXPECT_FALSE(suspend_watch_frames_wanted(&watch));
    touch(kStayAlive);
    EXPECT_TRUE(wantedAfterChange(&watch));
    suspend_watch_close(&watch);
    unlink(kSuspend.c_str());
    unlink(kStayAlive.c_str());
    rmdir(kFolder.c_str());
}

TEST(SuspendWatch, WithoutItsFolderTheFlagsAreLookedAtEachTime)
{
    mkdir(kFolder.c_str(), 0755);
    SuspendWatch watch;
    suspend_watch_open(&watch, kFolder.c_str(), "system_suspend", "stay_alive");
    ASSERT_GE(watch.fd, 0);
    // Removing the watched folder must itself wake the reader; the update that follows then gives
    // up the watch and sets the descriptor to -1.
    rmdir(kFolder.c_str());
    EXPECT_TRUE(wantedAfterChange(&watch));
    EXPECT_EQ(watch.fd, -1);
    // The folder is back: no watch on it, but each look is right.
    mkdir(kFolder.c_str(), 0755);
    touch(kSuspend);
    // No update is called here: without a descriptor the question alone has to notice that the
    // flag came, and below that it went.
    EXPECT_FALSE(suspend_watch_frames_wanted(&watch));
    unlink(kSuspend.c_str());
    EXPECT_TRUE(suspend_watch_frames_wanted(&watch));

    SuspendWatch none;
    // A failed opening still leaves a watch that can be asked; with no suspend flag to find, it
    // wants frames.
    suspend_watch_open(&none, "/tmp/no_such_folder", "system_suspend", "stay_alive");
    EXPECT_EQ(none.fd, -1);
    EXPECT_TRUE(suspend_watch_frames_wanted(&none));
}

} // namespace
