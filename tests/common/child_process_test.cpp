#include "common/child_process.h"

#include "common/environment.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

long long elapsedMs(Clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

// Runs run() on a thread and waits at most limitMs for it, so a wait that
// never ends fails the test instead of holding it until the suite's timeout.
// Sets *result and returns true when it returned in time.
bool returnsWithin(int limitMs, const std::function<int()> &run, int *result)
{
    auto done = std::make_shared<std::promise<int>>();
    std::future<int> answer = done->get_future();
    std::thread([run, done] { done->set_value(run()); }).detach();
    if (answer.wait_for(std::chrono::milliseconds(limitMs)) != std::future_status::ready)
        return false;
    *result = answer.get();
    return true;
}

// A signal the caller ignores while the program runs, restored after.
class IgnoredSignal {
public:
    explicit IgnoredSignal(int signal) : mSignal(signal)
    {
        if (mSignal != 0)
            mOld = ::signal(mSignal, SIG_IGN);
    }
    ~IgnoredSignal()
    {
        if (mSignal != 0)
            ::signal(mSignal, mOld);
    }

private:
    int mSignal;
    sighandler_t mOld = SIG_DFL;
};

// The caller's standard input on a pipe nobody writes to, as a terminal
// nobody types at, restored after.
class InputFromAPipe {
public:
    InputFromAPipe()
    {
        if (pipe(mPipe) != 0)
            abort();
        mSaved = dup(0);
        dup2(mPipe[0], 0);
    }
    ~InputFromAPipe()
    {
        dup2(mSaved, 0);
        close(mSaved);
        close(mPipe[0]);
        close(mPipe[1]);
    }

private:
    int mPipe[2] = {-1, -1};
    int mSaved = -1;
};

struct WaitedCase {
    const char *name;
    std::vector<std::string> argv;
    // Ignored by the caller during the run (0: none).
    int ignoredSignal;
    int expected;
};

// Both waits that see a program to its end: the one without a time limit
// and the one with a limit far beyond the test's.
const struct {
    const char *name;
    std::function<int(const std::vector<std::string> &)> run;
} kWaits[] = {
    {"runProgram", [](const std::vector<std::string> &argv) { return runProgram(argv); }},
    {"runWaited", [](const std::vector<std::string> &argv) { return runWaited(argv, 60000); }},
};
} // namespace

TEST(ChildProcess, AWaitedProgramGivesItsExitStatusOrMinusOne)
{
    const WaitedCase cases[] = {
        {"success", {"sh", "-c", "exit 0"}, 0, 0},
        {"failure", {"sh", "-c", "exit 3"}, 0, 3},
        {"not on PATH", {"no-such-program-anywhere"}, 0, -1},
        {"no such path", {"/nonexistent/program"}, 0, -1},
        {"ended by a signal", {"sh", "-c", "kill -KILL $$"}, 0, -1},
        // An ignored SIGCHLD has the kernel reap the child, so the wait fails
        // with ECHILD; it must end there, not wait on for ever.
        {"reaped by someone else", {"sh", "-c", "sleep 0.2; exit 4"}, SIGCHLD, -1},
        // The menu's ignored signals are not handed down: the child gets the
        // default dispositions.
        {"ignored signal not inherited", {"sh", "-c", "kill -TERM $$; exit 0"}, SIGTERM, -1},
        // Standard input is /dev/null, so a tool asking a question ends
        // instead of waiting on the menu's terminal.
        {"standard input", {"sh", "-c", "read answer; [ \"$(readlink /proc/$$/fd/0)\" = /dev/null ]"}, 0, 0},
    };
    InputFromAPipe input;
    for (const auto &wait : kWaits) {
        for (const WaitedCase &c : cases) {
            SCOPED_TRACE(std::string(wait.name) + ": " + c.name);
            IgnoredSignal ignored(c.ignoredSignal);
            int result = -100;
            auto start = Clock::now();
            ASSERT_TRUE(returnsWithin(10000, [&wait, argv = c.argv] { return wait.run(argv); }, &result))
                << "the wait did not end";
            EXPECT_EQ(result, c.expected);
            EXPECT_LT(elapsedMs(start), 5000);
        }
    }
}

TEST(ChildProcess, ARunProgramWritesIntoTheCallersLog)
{
    char path[] = "/tmp/child-log-XXXXXX";
    int log = mkstemp(path);
    ASSERT_GE(log, 0);
    fflush(stdout);
    int savedOut = dup(1);
    int savedErr = dup(2);
    dup2(log, 1);
    dup2(log, 2);
    int result = runProgram({"sh", "-c", "echo out; echo err >&2"});
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    EXPECT_EQ(result, 0);

    char text[64] = "";
    ssize_t got = pread(log, text, sizeof text - 1, 0);
    close(log);
    unlink(path);
    ASSERT_GT(got, 0);
    EXPECT_EQ(std::string(text, static_cast<size_t>(got)), "out\nerr\n");
}

TEST(ChildProcess, TimeLimitsAndCappedOutput)
{
    auto start = Clock::now();
    EXPECT_EQ(runWaited({"sleep", "10"}, 200), -1);
    std::string output;
    EXPECT_EQ(runCaptured({"sleep", "10"}, 200, 100, &output), -1);
    EXPECT_LT(elapsedMs(start), 2000);

    // A program printing more than is kept is read to its end, not blocked.
    EXPECT_EQ(runCaptured({"sh", "-c", "head -c 200000 /dev/zero | tr '\\0' x; exit 3"}, 5000, 10, &output), 3);
    EXPECT_EQ(output, std::string(10, 'x'));
    EXPECT_EQ(runWaited({"/nonexistent/program"}, 1000), -1);
}

TEST(ChildProcess, AProgramGetsTheEnvironmentAsSetThroughTheModule)
{
    // The program is found on the PATH set here, and sees the variables as
    // set and unset here.
    char folder[] = "/tmp/child-path-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string tool = std::string(folder) + "/orvani-env-probe";
    FILE *script = fopen(tool.c_str(), "w");
    ASSERT_NE(script, nullptr);
    fputs("#!/bin/sh\n[ \"$ORVANI_PROBE\" = on ] && [ -z \"${ORVANI_GONE+set}\" ]\n", script);
    fclose(script);
    ASSERT_EQ(chmod(tool.c_str(), 0755), 0);
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    ASSERT_EQ(setEnvironment("PATH", (std::string(folder) + ":" + oldPath).c_str()), 0);
    ASSERT_EQ(setEnvironment("ORVANI_PROBE", "on"), 0);
    ASSERT_EQ(setEnvironment("ORVANI_GONE", "x"), 0);
    ASSERT_EQ(unsetEnvironment("ORVANI_GONE"), 0);
    EXPECT_EQ(runProgram({"orvani-env-probe"}), 0);
    EXPECT_EQ(runWaited({"orvani-env-probe"}, 10000), 0);
    ASSERT_EQ(setEnvironment("ORVANI_PROBE", "off"), 0);
    EXPECT_EQ(runProgram({"orvani-env-probe"}), 1);

    // The menu points its audio elsewhere while workers start programs: the
    // environment grows and changes under the spawns (a spawn reading the
    // live table would race with it, which ThreadSanitizer reports).
    std::atomic<bool> stop{false};
    std::thread changer([&stop] {
        for (int i = 0; !stop; ++i) {
            std::string name = "ORVANI_CHURN_" + std::to_string(i % 64);
            setEnvironment(name.c_str(), std::to_string(i).c_str());
            if (i % 3 == 0)
                unsetEnvironment(name.c_str());
        }
    });
    ASSERT_EQ(setEnvironment("ORVANI_PROBE", "on"), 0);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(runProgram({"orvani-env-probe"}), 0) << i;
    stop = true;
    changer.join();
    setEnvironment("PATH", oldPath.c_str());
    unlink(tool.c_str());
    rmdir(folder);
}
