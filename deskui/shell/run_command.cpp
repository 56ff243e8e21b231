/*
 * Forks, executes a program in the child and waits for its exit code.
 */
#include "deskui/shell/run_command.h"

#include <sys/wait.h>
#include <unistd.h>

int runProgram(const std::vector<std::string> &argv)
{
    if (argv.empty())
        return -1;
    std::vector<char *> args;
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        execvp(args[0], args.data());
        // _exit keeps the child from running exit handlers and flushing buffers inherited from the
        // parent.
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
