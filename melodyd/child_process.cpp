/*
 * Launches programs with posix_spawn and splits their end into waiting and reaping. A caller
 * starts a child, waits in child_wait_ended and then calls child_reap. Until the reap the pid
 * stays taken, so child_end from another thread cannot hit a stranger's process group.
 */
#include "child_process.h"

#include "common/child_process.h"
#include "common/logger.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

pid_t child_start(const std::vector<std::string> &argv, const char *outputPath)
{
    std::vector<char *> args = execArguments(argv);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Actions run in the order they were added, so descriptor 1 is already the output file when
    // standard error joins it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The server ignores SIGPIPE for its own sake; the programs it runs
    // should not inherit that.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigset_t none;
    // A blocked signal stays blocked across a spawn; without the empty mask a child could be deaf
    // to child_end's SIGTERM.
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    // Group 0 makes the child's own pid its group number, which child_end negates.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    pid_t pid = -1;
    int rc = posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        oprintf("start %s failed: %s\n", args[0], strerror(rc));
        return -1;
    }
    return pid;
}

void child_wait_ended(pid_t pid)
{
    siginfo_t info;
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
}

void child_reap(pid_t pid)
{
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void child_end(pid_t pid)
{
    // Without the test, the -1 of a failed start would signal pid 1, and 0 the caller's own group.
    if (pid > 0)
        kill(-pid, SIGTERM);
}
