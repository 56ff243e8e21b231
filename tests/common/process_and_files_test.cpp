/*
 * Tries the process lookup, the size-limited file readers, the file writers and the logger on real
 * processes, files and sockets. Lookup tests start a FakeProcess with a command line of their
 * choice and compare the pid found. File tests create a file, FIFO or folder under /tmp and check
 * the result together with what the caller's buffer holds afterwards. The logger's target is a
 * setting of the whole process, so the system log test switches it back before it ends.
 */
#include "common/file_helpers.h"
#include "common/logger.h"
#include "common/process_lookup.h"
#include "common/whole_file.h"
#include "sandbox_support.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A shell waiting in a builtin (so it has no children) whose command line
// starts with argv[0] as given, followed by "-c", its script and the
// remaining arguments, so lookups see exactly the names the test chose.
class FakeProcess {
public:
    // Returns once the shell's command line is visible under /proc, so a lookup can follow at
    // once. The pipe keeps the shell waiting: its read blocks as long as this object holds the
    // write end open.
    explicit FakeProcess(std::vector<std::string> argv)
    {
        int input[2];
        if (pipe(input) != 0)
            abort();
        mPid = fork();
        if (mPid == 0) {
            dup2(input[0], 0);
            close(input[0]);
            close(input[1]);
            // The shell's own arguments go between the name and the rest: {"sh",
            // "/tmp/cmd_to_run.sh"} becomes sh, -c, "read line", /tmp/cmd_to_run.sh. The last one
            // is then a mere parameter of the script and is not run.
            std::vector<char *> args{&argv[0][0], const_cast<char *>("-c"), const_cast<char *>("read line")};
            for (size_t i = 1; i < argv.size(); ++i)
                args.push_back(&argv[i][0]);
            args.push_back(nullptr);
            execv("/bin/sh", args.data());
            // Reached only when the exec fails. _exit keeps the forked copy from running the test
            // program's exit handlers and flushing its buffered output a second time.
            _exit(127);
        }
        close(input[0]);
        mInput = input[1];
        // Wait until the exec has replaced the command line.
        for (int i = 0; i < 400; ++i) {
            std::string cmdline = sandbox::readFile("/proc/" + std::to_string(mPid) + "/cmdline");
            if (cmdline.find("read line") != std::string::npos)
                break;
            usleep(5000);
        }
    }
    ~FakeProcess()
    {
        close(mInput);
        kill(mPid, SIGKILL);
        // Reaps the killed shell, so that no zombie remains in /proc for later lookups to pass
        // over.
        waitpid(mPid, nullptr, 0);
    }
    pid_t pid() const { return mPid; }

private:
    pid_t mPid;
    int mInput;
};

TEST(ProcessLookup, FindsAProgramByTheEndOfItsPath)
{
    FakeProcess daemon({"/usr/bin/bluetoothd", "-n"});
    EXPECT_EQ(check_process_exist("bluetoothd", 0, 0), daemon.pid());
    EXPECT_EQ(check_process_exist("bluetoothd", 1, 1), daemon.pid());
    EXPECT_EQ(check_process_exist("/usr/bin/bluetoothd", 0, 0), daemon.pid());
    // The name does occur in the path, but a "d" follows it, and a match has to reach the end of
    // the program's path.
    EXPECT_EQ(check_process_exist("bluetooth", 0, 0), -1);
}

TEST(ProcessLookup, LongerProgramNamesDoNotMatch)
{
    FakeProcess other({"/usr/bin/bluetoothd2"});
    EXPECT_EQ(check_process_exist("bluetoothd", 0, 0), -1);
    EXPECT_EQ(check_process_exist("bluetoothd", 0, 1), -1);
}

TEST(ProcessLookup, ScriptArgumentsNeedTheWholeCommandLine)
{
    FakeProcess shell({"sh", "/tmp/cmd_to_run.sh"});
    // With the last argument 0 only the program itself, "sh", is compared; with 1 the rest of the
    // command line counts as well.
    EXPECT_EQ(check_process_exist("cmd_to_run.sh", 0, 0), -1);
    EXPECT_EQ(check_process_exist("cmd_to_run.sh", 0, 1), shell.pid());
}

TEST(ProcessLookup, OnlyTheFirstOccurrenceCounts)
{
    FakeProcess p({"/opt/playerx/player"});
    // The first "player" is the one in "playerx", where an "x" follows. The search stops there,
    // although the path does end in the name.
    EXPECT_EQ(check_process_exist("player", 0, 0), -1);
}

TEST(ProcessLookup, NothingRunningGivesMinusOne)
{
    EXPECT_EQ(check_process_exist("no-such-program-here", 1, 1), -1);
}

struct Loaded {
    int result;
    std::string content;
};

// Loads a file of the given size. Its last byte is 'z' and the others 'a', so content that lost
// its end would show. The buffer is read as a string only on success, and starts as null so that
// it can be freed in either case.
Loaded loadFileOfSize(size_t size)
{
    std::string data(size, 'a');
    if (size)
        data[size - 1] = 'z';
    sandbox::writeFile("/tmp/content", data);
    FILE *fp = fopen("/tmp/content", "r");
    char *buffer = nullptr;
    Loaded out{loadContent("content", fp, &buffer), ""};
    if (out.result == 0)
        out.content = buffer;
    free(buffer);
    fclose(fp);
    return out;
}

TEST(LoadContent, SizeLimits)
{
    // Sizes from 1 to 131071 are accepted. An empty file is refused, and so is one of 128 KiB
    // (131072 bytes), just one byte over.
    EXPECT_EQ(loadFileOfSize(0).result, -1);
    EXPECT_EQ(loadFileOfSize(131072).result, -1);
    Loaded one = loadFileOfSize(1);
    EXPECT_EQ(one.result, 0);
    EXPECT_EQ(one.content, "z");
    Loaded largest = loadFileOfSize(131071);
    EXPECT_EQ(largest.result, 0);
    EXPECT_EQ(largest.content.size(), 131071u);
    EXPECT_EQ(largest.content.back(), 'z');
}

TEST(WholeFile, ReadsARegularFileUpToTheBuffer)
{
    char buffer[8];
    // The filler tells two results of 0 apart: a missing file leaves the buffer as it was, while
    // an empty one puts a terminator at its start.
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(fileToMem("/tmp/whole-file-missing", buffer, sizeof buffer), 0);
    EXPECT_EQ(buffer[0], 'x');
    sandbox::writeFile("/tmp/whole-file-empty", "");
    EXPECT_EQ(fileToMem("/tmp/whole-file-empty", buffer, sizeof buffer), 0);
    EXPECT_EQ(buffer[0], '\0');
    sandbox::writeFile("/tmp/whole-file-long", "0123456789");
    // One of the eight bytes is kept for the terminator, so seven of the ten characters fit and
    // the rest is dropped without an error.
    EXPECT_EQ(fileToMem("/tmp/whole-file-long", buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "0123456");
    // A FIFO in a file's place neither blocks nor counts as content.
    ASSERT_EQ(mkfifo("/tmp/whole-file-fifo", 0644), 0);
    buffer[0] = 'x';
    EXPECT_EQ(fileToMem("/tmp/whole-file-fifo", buffer, sizeof buffer), 0);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(fileToMem("/tmp", buffer, sizeof buffer), 0);
}

// A FIFO or a folder in a file's place never blocks and never counts as the
// file; a file larger than the reader takes is refused whole, not cut.
TEST(WholeFile, ReadsOnlyARegularFileOfAtMostItsSize)
{
    sandbox::writeFile("/tmp/whole-file-8", "01234567");
    sandbox::writeFile("/tmp/whole-file-empty", "");
    // The result is not checked because the FIFO may still be there from the test before, and then
    // this call fails without harm.
    mkfifo("/tmp/whole-file-fifo", 0644);
    const struct {
        const char *path;
        size_t maxBytes;
        WholeFile result;
        const char *text;
    } table[] = {
        {"/tmp/whole-file-8", 8, WholeFile::Read, "01234567"},
        {"/tmp/whole-file-8", 7, WholeFile::Unreadable, ""},
        {"/tmp/whole-file-empty", 8, WholeFile::Read, ""},
        {"/tmp/whole-file-none", 8, WholeFile::Missing, ""},
        {"/tmp/whole-file-fifo", 8, WholeFile::Unreadable, ""},
        {"/tmp", 8, WholeFile::Unreadable, ""},
        {"", 8, WholeFile::Missing, ""},
    };
    for (const auto &c : table) {
        std::string text;
        EXPECT_EQ(readWholeFile(c.path, c.maxBytes, &text), c.result) << c.path << " of at most " << c.maxBytes;
        if (c.result == WholeFile::Read) {
            EXPECT_EQ(text, c.text) << c.path;
        }
    }
    // This opener hands back a descriptor that the caller closes, and gives its reason for a
    // refusal in errno: EFBIG for a file over the limit, EINVAL for something that is not a
    // regular file.
    size_t size = 0;
    EXPECT_EQ(openRegularFile("/tmp/whole-file-8", 7, &size), -1);
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(openRegularFile("/tmp/whole-file-fifo", 8, &size), -1);
    EXPECT_EQ(errno, EINVAL);
    int fd = openRegularFile("/tmp/whole-file-8", 8, &size);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(size, 8u);
    close(fd);
}

TEST(WriteFiles, Write2FileReportsFailure)
{
    EXPECT_EQ(write2File("/tmp/attr", "42"), 0);
    EXPECT_EQ(sandbox::readFile("/tmp/attr"), "42");
    // The second text is shorter on purpose: written over "42" without truncation, "7" would leave
    // "72".
    EXPECT_EQ(write2File("/tmp/attr", "7"), 0);
    EXPECT_EQ(sandbox::readFile("/tmp/attr"), "7") << "the file is truncated first";
    EXPECT_EQ(write2File("/tmp/no/such/folder/attr", "1"), -1);
}

TEST(WriteFiles, AtomicWriteReplacesWholeOrNotAtAll)
{
    sandbox::writeFile("/tmp/shared.json", "old");
    const std::string text = "{\"new\": true}";
    EXPECT_EQ(writeFileAtomic("/tmp/shared.json", text.data(), text.size(), true), 0);
    EXPECT_EQ(sandbox::readFile("/tmp/shared.json"), text);
    // A folder that does not exist is not created; the save fails instead.
    EXPECT_EQ(writeFileAtomic("/tmp/missing/shared.json", "x", 1, false), -1);
}

TEST(Logger, StandardOutputReturnsThePrintedCount)
{
    initLogger(0);
    testing::internal::CaptureStdout();
    // The count includes the newline: "volume 12" has nine characters, which makes 10. The next
    // call shows that no newline is added to a text without one.
    int n = oprintf("volume %d\n", 12);
    oprintf("no newline");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "volume 12\nno newline");
    EXPECT_EQ(n, 10);
}

TEST(Logger, SystemLogRecordsAtDebugPriorityUnderTheProcessName)
{
    // A system log socket of our own at /dev/log, which is the sandbox's.
    int sock = socket(AF_UNIX, SOCK_DGRAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    strcpy(addr.sun_path, "/dev/log");
    // bind fails when the path already exists, so a socket file left from before has to go first.
    unlink(addr.sun_path);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    // Without a time limit, a record that never arrives would hold the test for ever in recv.
    timeval timeout{2, 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

    // The socket must be bound by now, or the record would find nobody listening at /dev/log.
    initLogger(1);
    EXPECT_EQ(oprintf("hello %s\n", "log"), 0);
    char record[512] = "";
    ssize_t n = recv(sock, record, sizeof record - 1, 0);
    // The logger and the socket are put back before the assertions, since a failed ASSERT leaves
    // the test at once.
    initLogger(0);
    close(sock);
    unlink("/dev/log");
    ASSERT_GT(n, 0);
    record[n] = '\0';
    std::string text(record);
    std::string comm = sandbox::readFile("/proc/self/comm");
    // The kernel ends the name in comm with a newline, which would break the comparison below.
    comm.erase(comm.find('\n'));
    // The number is facility * 8 + priority, here 1 * 8 + 7 = 15.
    EXPECT_EQ(text.rfind("<15>", 0), 0u) << text; // user facility, debug priority
    EXPECT_NE(text.find(comm + "[" + std::to_string(getpid()) + "]: hello log"), std::string::npos) << text;
}

} // namespace
