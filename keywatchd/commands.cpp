/*
 * Starts programs with posix_spawnp and handles flag files and attribute writes. cmd_run and
 * cmd_scan_output wait for their own child, while cmd_start puts the process id into sStarted,
 * where cmd_reap later collects it without blocking. Waiting is by process id, so these paths do
 * not take each other's exit status.
 */
#include "commands.h"

#include "common/file_helpers.h"
#include "common/logger.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {
std::mutex sStartedLock;
std::vector<pid_t> sStarted;

pid_t spawn(const char *const argv[], const posix_spawn_file_actions_t *actions)
{
    pid_t pid;
    // posix_spawnp returns the error number instead of setting errno, and looks a bare name such
    // as poweroff up in PATH.
    int rc = posix_spawnp(&pid, argv[0], actions, nullptr, const_cast<char *const *>(argv), environ);
    if (rc != 0) {
        oprintf("could not run %s: %s\n", argv[0], strerror(rc));
        return -1;
    }
    return pid;
}

int waitFor(pid_t pid)
{
    int status;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

int cmd_run(const char *const argv[])
{
    pid_t pid = spawn(argv, nullptr);
    return pid < 0 ? -1 : waitFor(pid);
}

void cmd_start(const char *const argv[])
{
    pid_t pid = spawn(argv, nullptr);
    if (pid < 0)
        return;
    std::lock_guard<std::mutex> lock(sStartedLock);
    sStarted.push_back(pid);
}

void cmd_reap()
{
    std::lock_guard<std::mutex> lock(sStartedLock);
    for (size_t i = 0; i < sStarted.size();) {
        // Nonzero means the child has ended or cannot be waited for, so it leaves the list. The
        // last entry takes its place, and i stays put so that entry is checked too.
        if (waitpid(sStarted[i], nullptr, WNOHANG) != 0) {
            sStarted[i] = sStarted.back();
            sStarted.pop_back();
        } else {
            ++i;
        }
    }
}

bool cmd_scan_output(const char *const argv[], bool (*found)(const char *line))
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    pid_t pid = spawn(argv, &actions);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go, or fgets would not see the end of output after the child
    // exits.
    close(fds[1]);
    bool result = false;
    if (FILE *out = fdopen(fds[0], "r")) {
        char line[512];
        while (pid >= 0 && fgets(line, sizeof line, out)) {
            line[strcspn(line, "\r\n")] = '\0';
            if (found(line)) {
                result = true;
                break;
            }
        }
        // Closing before the wait matters after an early match: a child still writing gets a
        // broken pipe instead of blocking on a full one while waitFor waits for it.
        fclose(out);
    } else {
        close(fds[0]);
    }
    if (pid >= 0)
        waitFor(pid);
    return result;
}

void cmd_run_message_script(const char *script, int number)
{
    std::string value = std::to_string(number);
    const char *argv[] = {script, value.c_str(), nullptr};
    cmd_run(argv);
}

bool flag_exists(const char *path)
{
    return access(path, F_OK) == 0;
}

int flag_create(const char *path)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        oprintf("could not create %s: %s\n", path, strerror(errno));
        return -1;
    }
    close(fd);
    return 0;
}

void flag_remove(const char *path)
{
    if (unlink(path) != 0 && errno != ENOENT)
        oprintf("could not remove %s: %s\n", path, strerror(errno));
}

int attr_write(const char *path, const char *text)
{
    if (write2File(path, text) != 0) {
        oprintf("write %s to %s failed: %s\n", text, path, strerror(errno));
        return -1;
    }
    return 0;
}
