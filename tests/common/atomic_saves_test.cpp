// Saves of shared files: each temporary file is flushed to the storage
// before it is renamed over the file (else a power cut can leave the file
// empty), and what interrupted saves leave behind is removed at start.
#include "common/file_helpers.h"
#include "common/settings_store.h"
#include "sandbox_support.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {
std::vector<std::string> gFlushed;
} // namespace

// Every fsync of this program passes here and notes which file it flushed.
extern "C" int fsync(int fd)
{
    char link[64];
    char target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n > 0)
        gFlushed.emplace_back(target, static_cast<size_t>(n));
    return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {
bool flushedATemporaryOf(const char *path)
{
    for (const std::string &name : gFlushed)
        if (isSaveTemporaryOf(path, name.c_str()))
            return true;
    return false;
}

TEST(AtomicSaves, EveryReplacementIsFlushedBeforeItsRename)
{
    int slots[kVarcellSlotCount] = {};
    ShmInfo shm{-1, slots};
    mkdir("/mnt/UDISK", 0755);
    sandbox::writeFile(SYSTEM_SETTINGS_FILE, "{\"vol\": 3}");
    struct Case {
        const char *what;
        const char *path;
        std::function<int()> save;
    };
    const Case cases[] = {
        {"plain replace", "/tmp/shared.json", [] { return writeFileAtomic("/tmp/shared.json", "{}", 2, false); }},
        {"replace and sync", "/tmp/synced.json", [] { return writeFileAtomic("/tmp/synced.json", "{}", 2, true); }},
        {"replace keeping a secret", "/tmp/private.conf",
         [] { return writeFileAtomicWithMode("/tmp/private.conf", "psk=x\n", 6, 0600, false); }},
        {"one-member save", SYSTEM_SETTINGS_FILE, [] { return saveSystemStateKey("vol", 7); }},
        {"full save", SYSTEM_SETTINGS_FILE, [&shm] {
             saveSystemState(&shm, nullptr);
             return 0;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gFlushed.clear();
        ASSERT_EQ(c.save(), 0);
        EXPECT_TRUE(flushedATemporaryOf(c.path));
        EXPECT_TRUE(sandbox::fileExists(c.path));
    }
    struct stat st;
    ASSERT_EQ(stat("/tmp/shared.json", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    ASSERT_EQ(stat("/tmp/private.conf", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(AtomicSaves, LeftoversOfInterruptedSavesAreRemovedAndNothingElse)
{
    mkdir("/tmp/saves", 0755);
    const std::string path = "/tmp/saves/list.json";
    sandbox::writeFile(path, "[]");
    // name beside the file, whether the start-up removes it
    const std::vector<std::pair<std::string, bool>> beside = {
        {"list.json.tmp-Ab12Cd", true},   {"list.json.tmp-000000", true},  {"list.json.backup", false},
        {"list.json.Ab12Cd", false},      {"list.json.tmp-Ab12C", false},  {"list.json.tmp-Ab12Cde", false},
        {"list.json.tmp-Ab 2Cd", false},  {"other.json.tmp-Ab12Cd", false}, {"list.json.unreadable", false},
    };
    for (const auto &entry : beside)
        sandbox::writeFile("/tmp/saves/" + entry.first, "x");
    mkdir("/tmp/saves/list.json.tmp-Folder", 0755);

    EXPECT_EQ(removeLeftoverTemporaries(path.c_str()), 2);
    for (const auto &entry : beside)
        EXPECT_EQ(sandbox::fileExists("/tmp/saves/" + entry.first), !entry.second) << entry.first;
    EXPECT_TRUE(sandbox::fileExists(path));
    struct stat st;
    EXPECT_EQ(stat("/tmp/saves/list.json.tmp-Folder", &st), 0);
    // A save's own temporary file is of that pattern, and a save leaves none.
    ASSERT_EQ(writeFileAtomic(path.c_str(), "[1]", 3, false), 0);
    EXPECT_EQ(removeLeftoverTemporaries(path.c_str()), 0);
    EXPECT_EQ(sandbox::readFile(path), "[1]");
}
} // namespace
