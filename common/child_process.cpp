#include "common/child_process.h"

#include "common/environment.h"
#include "common/logger.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

// Pids started in the background and not reaped yet. Never destroyed: a
// detached monitor may still reap while the program exits.
std::mutex &backgroundLock()
{
    static std::mutex *lock = new std::mutex;
    return *lock;
}
std::vector<int> &backgroundPids()
{
    static std::vector<int> *pids = new std::vector<int>;
    return *pids;
}

int remainingMs(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

int exitStatusOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr int kQuietOutput = -2;

// The file to run for name: a path itself, a bare name from the folders of
// the PATH entry of env; empty when there is none. Looked up here, from the
// copy the child gets, rather than by posix_spawnp, which reads the live
// environment, and since not every spawn reports a failed exec (under an
// emulator it shows as exit 127).
std::string programFile(const std::string &name, const std::vector<std::string> &env)
{
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0 ? name : std::string();
    std::string folders = "/bin:/usr/bin";
    for (const std::string &entry : env) {
        if (entry.compare(0, 5, "PATH=") == 0 && entry.size() > 5)
            folders = entry.substr(5);
    }
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string file = (end > start ? folders.substr(start, end - start) : ".") + "/" + name;
        if (access(file.c_str(), X_OK) == 0)
            return file;
        start = end + 1;
    }
    return std::string();
}

// Spawns argv with stdin from /dev/null and, when stdoutFd >= 0, stdout into
// it (kQuietOutput: stdout and stderr to /dev/null); the child gets the
// default signal dispositions and an empty mask.
int spawn(const std::vector<std::string> &argv, int stdoutFd, bool ownSession)
{
    if (argv.empty())
        return -1;
    const std::vector<std::string> env = environmentCopy();
    const std::string file = programFile(argv[0], env);
    if (file.empty()) {
        oprintf("could not start %s: %d\n", argv[0].c_str(), ENOENT);
        return -1;
    }
    std::vector<char *> args = execArguments(argv);
    std::vector<char *> envp = execArguments(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (stdoutFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    } else if (stdoutFd == kQuietOutput) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    if (ownSession)
        flags |= POSIX_SPAWN_SETSID;
#else
    (void)ownSession;
#endif
    posix_spawnattr_setflags(&attr, flags);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, file.c_str(), &actions, &attr, args.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        oprintf("could not start %s: %d\n", argv[0].c_str(), rc);
        return -1;
    }
    return pid;
}

enum class WaitEnd { Ended, TimedOut, Failed };

// A wait that fails for another reason than a signal ends: the child is gone
// (reaped by someone else, or SIGCHLD ignored) and will never be reported, so
// waiting on would spin for ever, and killing its pid could hit another
// process that has taken the number since.
WaitEnd waitFailed(const std::string &name)
{
    oprintf("could not wait for %s: %s\n", name.c_str(), strerror(errno));
    return WaitEnd::Failed;
}

// Waits for pid with no time limit.
WaitEnd waitToEnd(int pid, const std::string &name, int *status)
{
    while (waitpid(pid, status, 0) != pid) {
        if (errno != EINTR)
            return waitFailed(name);
    }
    return WaitEnd::Ended;
}

// Waits for pid until the deadline: through a pidfd where the kernel has
// them, else by looking every 10 ms; *status is set once it has ended.
WaitEnd waitUntil(int pid, const std::string &name, Clock::time_point deadline, int *status)
{
    int pidfd = -1;
#ifdef SYS_pidfd_open
    pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#endif
    WaitEnd end = WaitEnd::TimedOut;
    while (true) {
        pid_t done = waitpid(pid, status, WNOHANG);
        if (done == pid) {
            end = WaitEnd::Ended;
            break;
        }
        if (done < 0 && errno != EINTR) {
            end = waitFailed(name);
            break;
        }
        int left = remainingMs(deadline);
        if (left == 0)
            break;
        if (pidfd >= 0) {
            struct pollfd p = {pidfd, POLLIN, 0};
            poll(&p, 1, left);
        } else {
            struct timespec pause = {0, 10 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    }
    if (pidfd >= 0)
        close(pidfd);
    return end;
}

int killAndReap(int pid, const std::string &name, const char *why)
{
    oprintf("%s %s\n", name.c_str(), why);
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return -1;
}

// The result of a wait: the exit status once ended, the program killed when
// it ran out of time.
int endOf(WaitEnd end, int pid, const std::string &name, int status)
{
    if (end == WaitEnd::Ended)
        return exitStatusOf(status);
    if (end == WaitEnd::TimedOut)
        return killAndReap(pid, name, "did not end in time, killed");
    return -1;
}
} // namespace

int startQuiet(const std::vector<std::string> &argv)
{
    return spawn(argv, kQuietOutput, false);
}

int waitOrKill(int pid, const std::string &name, int timeoutMs)
{
    if (pid <= 0)
        return -1;
    int status = 0;
    WaitEnd end = waitUntil(pid, name, Clock::now() + std::chrono::milliseconds(timeoutMs), &status);
    return endOf(end, pid, name, status);
}

int waitOrKillWatched(int pid, const std::string &name, int timeoutMs, int periodMs,
                      const std::function<bool()> &keepRunning)
{
    if (pid <= 0)
        return -1;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const Clock::time_point step = std::min(deadline, Clock::now() + std::chrono::milliseconds(periodMs));
        int status = 0;
        WaitEnd end = waitUntil(pid, name, step, &status);
        if (end != WaitEnd::TimedOut || step == deadline)
            return endOf(end, pid, name, status);
        if (!keepRunning()) {
            return killAndReap(pid, name, "stopped by its watcher");
        }
    }
}

std::vector<char *> execArguments(const std::vector<std::string> &argv)
{
    std::vector<char *> args;
    args.reserve(argv.size() + 1);
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    return args;
}

int runProgram(const std::vector<std::string> &argv)
{
    int pid = spawn(argv, -1, false);
    if (pid < 0)
        return -1;
    int status = 0;
    WaitEnd end = waitToEnd(pid, argv[0], &status);
    return endOf(end, pid, argv[0], status);
}

int runWaited(const std::vector<std::string> &argv, int timeoutMs)
{
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int pid = spawn(argv, -1, false);
    if (pid < 0)
        return -1;
    int status = 0;
    WaitEnd end = waitUntil(pid, argv[0], deadline, &status);
    return endOf(end, pid, argv[0], status);
}

int runCaptured(const std::vector<std::string> &argv, int timeoutMs, size_t maxBytes, std::string *output)
{
    output->clear();
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    int pid = spawn(argv, fds[1], false);
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    char buffer[4096];
    bool open = true;
    while (open) {
        int left = remainingMs(deadline);
        if (left == 0)
            break;
        struct pollfd p = {fds[0], POLLIN, 0};
        int ready = poll(&p, 1, left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            open = false;
            break;
        }
        size_t room = maxBytes > output->size() ? maxBytes - output->size() : 0;
        output->append(buffer, std::min(room, static_cast<size_t>(got)));
    }
    close(fds[0]);
    if (open)
        return killAndReap(pid, argv[0], "did not end in time, killed");
    int status = 0;
    WaitEnd end = waitUntil(pid, argv[0], deadline, &status);
    return endOf(end, pid, argv[0], status);
}

int startInBackground(const std::vector<std::string> &argv)
{
    int pid = spawn(argv, -1, true);
    if (pid > 0) {
        std::lock_guard<std::mutex> hold(backgroundLock());
        backgroundPids().push_back(pid);
    }
    return pid;
}

void reapBackgroundChildren()
{
    std::lock_guard<std::mutex> hold(backgroundLock());
    std::vector<int> &pids = backgroundPids();
    pids.erase(std::remove_if(pids.begin(), pids.end(),
                              [](int pid) {
                                  int status = 0;
                                  pid_t done = waitpid(pid, &status, WNOHANG);
                                  return done == pid || (done < 0 && errno == ECHILD);
                              }),
               pids.end());
}

int waitWithLimit(int pid, int timeoutMs)
{
    if (pid <= 0)
        return -1;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    {
        // Not reaped by the background pass while this waits.
        std::lock_guard<std::mutex> hold(backgroundLock());
        std::vector<int> &pids = backgroundPids();
        pids.erase(std::remove(pids.begin(), pids.end(), pid), pids.end());
    }
    WaitEnd end = waitUntil(pid, std::to_string(pid), deadline, &status);
    if (end == WaitEnd::TimedOut) {
        std::lock_guard<std::mutex> hold(backgroundLock());
        backgroundPids().push_back(pid);
        return -2;
    }
    return end == WaitEnd::Ended ? exitStatusOf(status) : -1;
}
