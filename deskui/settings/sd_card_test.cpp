/*
 * Fills a new file with 2048 blocks of 1024 bytes, pushes them out to the card, reads them back
 * and compares each with what was written. runSdCardTest does this in one pass on the calling
 * thread and publishes counters, times and flags through SdCardTestProgress, which another thread
 * can poll meanwhile. A failed step does not return early: a negative fd or a false created lets
 * the later steps fall through, so both done flags are still set. No verdict is returned; passed()
 * derives it from the progress.
 */
#include "deskui/settings/sd_card_test.h"

#include "common/logger.h"
#include "deskui/shell/monotonic.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kBlocks = 2048;
constexpr int kBlockSize = 1024;
constexpr int kBytes = kBlocks * kBlockSize;
constexpr int kNoticeMs = 100;

void fail(SdCardTestProgress &progress, const char *format, const char *path, int error)
{
    // With error 0 the format must hold a single %s, for the path; otherwise a second one takes
    // the system's error text.
    if (error)
        snprintf(progress.failure, sizeof progress.failure, format, path, strerror(error));
    else
        snprintf(progress.failure, sizeof progress.failure, format, path);
    oprintf("sd card test: %s\n", progress.failure);
}

// An inode number is unique only within its device, so both must agree.
bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A test file a killed test left: a plain file of ours and nothing else's.
bool isOurLeftover(const struct stat &st)
{
    return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == geteuid();
}

// The test file made anew for writing, or -1 with the reason in progress.
int createTestFile(const char *path, SdCardTestProgress &progress)
{
    struct stat st;
    // lstat sees a symbolic link itself rather than its target, so a link is never taken for a
    // leftover.
    if (lstat(path, &st) == 0) {
        if (!isOurLeftover(st)) {
            fail(progress, "%s is in the way, not a file of this test", path, 0);
            return -1;
        }
        if (unlink(path) != 0 && errno != ENOENT) {
            fail(progress, "cannot remove %s: %s", path, errno);
            return -1;
        }
    }
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        fail(progress, "cannot create %s: %s", path, errno);
    return fd;
}

// Calls notify when kNoticeMs passed since the last call.
void noticeProgress(void (*notify)(), long long &lastNotice)
{
    // After a notice at 1000 ms, a block finished at 1099 stays silent and one at 1100 notifies.
    if (notify && monotonicMs() - lastNotice >= kNoticeMs) {
        lastNotice = monotonicMs();
        notify();
    }
}
} // namespace

bool SdCardTestProgress::passed() const
{
    // A short write or read leaves no failure text; only a count below 2097152 tells of it.
    return written == kBytes && read == kBytes && matched && failure[0] == '\0';
}

void runSdCardTest(const char *path, SdCardTestProgress &progress, void (*notify)())
{
    oprintf("test_thread\n");
    char block[kBlockSize];
    memset(block, 'b', sizeof block);
    long long start = monotonicMs();
    long long lastNotice = start;
    int fd = createTestFile(path, progress);
    struct stat written = {};
    // This device and inode identify the test's own file for the two checks by name further down.
    bool created = fd >= 0 && fstat(fd, &written) == 0;
    for (int i = 0; created && i < kBlocks; ++i) {
        if (write(fd, block, sizeof block) != static_cast<ssize_t>(sizeof block))
            break;
        progress.written += kBlockSize;
        noticeProgress(notify, lastNotice);
    }
    if (fd >= 0) {
        // On the card, not only in the page cache, and dropped from the
        // cache, so the read below comes from the card.
        fsync(fd);
        // The advice does not drop dirty pages, so it has to follow the fsync.
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
    progress.writeMs = static_cast<int>(monotonicMs() - start);
    oprintf("write %d bytes take %d ms\n", progress.written.load(), progress.writeMs.load());
    progress.writeDone = true;
    if (notify)
        notify();

    start = lastNotice = monotonicMs();
    fd = created ? open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : -1;
    struct stat reading = {};
    if (fd >= 0 && (fstat(fd, &reading) != 0 || !sameFile(reading, written))) {
        fail(progress, "%s was replaced during the test", path, 0);
        close(fd);
        fd = -1;
    }
    if (fd >= 0)
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    char back[kBlockSize];
    for (int i = 0; fd >= 0 && i < kBlocks; ++i) {
        ssize_t got = read(fd, back, sizeof back);
        if (got != static_cast<ssize_t>(sizeof back))
            break;
        // A differing block is not counted, so read stops at the bytes that matched.
        if (memcmp(back, block, sizeof back) != 0) {
            progress.matched = false;
            break;
        }
        progress.read += kBlockSize;
        noticeProgress(notify, lastNotice);
    }
    if (fd >= 0)
        close(fd);
    // Only the file this test made goes, not whatever took its name since.
    struct stat now;
    if (created && lstat(path, &now) == 0 && sameFile(now, written))
        unlink(path);
    progress.readMs = static_cast<int>(monotonicMs() - start);
    oprintf("read %d bytes take %d ms\n", progress.read.load(), progress.readMs.load());
    // Set last, so that readMs and failure are in place when done() turns true.
    progress.readDone = true;
    if (notify)
        notify();
}
