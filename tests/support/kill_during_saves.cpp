#include "kill_during_saves.h"

#include "sandbox_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sandbox {

namespace {
constexpr int kFirstSaveWaitMs = 10000;

std::string folderOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string baseOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Lists the files whose names start with the file's own name, so for a.json both a.json.tmp-Ab12Cd
// and a.json.bak are found; the caller decides which may be there. A folder that cannot be opened
// gives an empty list.
std::vector<std::string> othersBeside(const std::string &path)
{
    std::vector<std::string> names;
    std::string base = baseOf(path);
    if (DIR *dir = opendir(folderOf(path).c_str())) {
        while (struct dirent *entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != ".." && name != base && name.compare(0, base.size(), base) == 0)
                names.push_back(folderOf(path) + "/" + name);
        }
        closedir(dir);
    }
    return names;
}

// Reads the numbers the child reports, one per finished save; the last, or
// `last` when none came.
long drainReports(int fd, long last)
{
    long n;
    // The caller has made the pipe non-blocking, so the loop ends once it is empty. A number is
    // far smaller than what a pipe writes in one piece, so a killed child leaves no half number.
    while (read(fd, &n, sizeof n) == static_cast<ssize_t>(sizeof n))
        last = n;
    return last;
}

// Ends only by the kill or by a failed report. A number is sent after its save has returned, so
// the file can be one save ahead of the reports but not behind them.
[[noreturn]] void childSaves(const KillDuringSaves &run, long first, int reportFd)
{
    if (run.prepare)
        run.prepare(first - 1);
    for (long n = first;; ++n) {
        run.save(n);
        if (write(reportFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n))
            _exit(3);
    }
}
} // namespace

bool isTemporaryOf(const std::string &path, const std::string &candidate)
{
    static const std::string infix = ".tmp-";
    // The exact length is checked first, which also keeps the later positions within the
    // candidate.
    if (candidate.size() != path.size() + infix.size() + 6 || candidate.compare(0, path.size(), path) != 0 ||
        candidate.compare(path.size(), infix.size(), infix) != 0)
        return false;
    for (size_t i = path.size() + infix.size(); i < candidate.size(); ++i)
        if (!isalnum(static_cast<unsigned char>(candidate[i])))
            return false;
    return true;
}

KillFigures killDuringSaves(const KillDuringSaves &run)
{
    KillFigures figures;
    std::random_device seed;
    std::mt19937 random(seed());
    long current = 0;
    if ((fileExists(run.path) ? readFile(run.path) : "") != run.contentOf(0)) {
        figures.failure = run.path + " does not hold its first content before the saves";
        return figures;
    }
    // The delay before a kill is drawn from twice the time a save takes, so
    // that most kills land inside a save rather than between two.
    double saveMicros = 200;
    // On a busy machine one part of a save (the sync after its rename) can
    // take so much of its time that every kill lands there; the kills then
    // go on, up to three times as many, until both sides of the rename were
    // hit.
    auto oneSideOnly = [&figures] { return figures.oldContent == 0 || figures.newContent == 0; };
    for (int round = 0; round < run.kills || (oneSideOnly() && round < 3 * run.kills); ++round) {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            figures.failure = "pipe: " + std::string(strerror(errno));
            return figures;
        }
        pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            childSaves(run, current + 1, pipeFds[1]);
        }
        close(pipeFds[1]);
        // The kill comes after the child's first finished save, so it always
        // falls among the saves.
        struct pollfd pfd = {pipeFds[0], POLLIN, 0};
        long last = current;
        auto started = std::chrono::steady_clock::now();
        if (poll(&pfd, 1, kFirstSaveWaitMs) == 1 && read(pipeFds[0], &last, sizeof last) == sizeof last) {
            std::uniform_real_distribution<double> delay(0, 2 * saveMicros);
            std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(delay(random))));
        }
        kill(child, SIGKILL);
        int status;
        waitpid(child, &status, 0);
        auto alive = std::chrono::steady_clock::now() - started;
        fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
        last = drainReports(pipeFds[0], last);
        close(pipeFds[0]);
        if (last == current) {
            figures.failure = "the writer finished no save within its time";
            return figures;
        }
        figures.saves += last - current;
        saveMicros = std::chrono::duration<double, std::micro>(alive).count() / static_cast<double>(last - current);

        std::string text = fileExists(run.path) ? readFile(run.path) : "";
        if (text == run.contentOf(last)) {
            ++figures.oldContent;
            current = last;
        } else if (text == run.contentOf(last + 1)) {
            ++figures.newContent;
            current = last + 1;
        } else {
            figures.failure = "after kill " + std::to_string(round + 1) + " " + run.path +
                              " holds neither save " + std::to_string(last) + " nor " + std::to_string(last + 1) +
                              " (" + std::to_string(text.size()) + " bytes)";
            return figures;
        }
        std::vector<std::string> others = othersBeside(run.path);
        for (const std::string &other : others) {
            if (!isTemporaryOf(run.path, other)) {
                figures.failure = "a save left " + other + ", which is no temporary file of " + run.path;
                return figures;
            }
        }
        if (!others.empty())
            ++figures.leftovers;
        if (run.startUpCleanup) {
            run.startUpCleanup();
            if (!othersBeside(run.path).empty()) {
                figures.failure = "the start-up cleanup left " + othersBeside(run.path)[0];
                return figures;
            }
        } else {
            for (const std::string &other : others)
                removeFile(other);
        }
        ++figures.kills;
    }
    return figures;
}

void expectSoundAfterKills(const char *what, const KillDuringSaves &run)
{
    KillFigures figures = killDuringSaves(run);
    printf("%s: %d kills during %ld saves: old content %d, new content %d, temporary file left %d\n", what,
           figures.kills, figures.saves, figures.oldContent, figures.newContent, figures.leftovers);
    EXPECT_EQ(figures.failure, "") << what;
    EXPECT_GE(figures.kills, run.kills) << what;
    EXPECT_GT(figures.oldContent, 0) << what;
    EXPECT_GT(figures.newContent, 0) << what;
}

} // namespace sandbox
