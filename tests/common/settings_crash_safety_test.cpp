// The settings file under kill -9: keywatchd and deskui may be killed at any
// moment (power key, the start script, a crash) while they save, and the
// other program reads the file at its next start.
#include "common/file_helpers.h"
#include "common/settings_store.h"
#include "kill_during_saves.h"
#include "sandbox_support.h"

#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

int sSlots[kVarcellSlotCount];
ShmInfo sShm{-1, sSlots};

// The full save of state number n: the dim time carries n, the volume changes too.
std::string fullSaveOf(long n)
{
    SetKeyShm(&sShm, SLOT_DIM_TIME, static_cast<int>(n));
    SetKeyShm(&sShm, SLOT_VOLUME, static_cast<int>(n % 21));
    return systemStateText(&sShm, "/mnt/UDISK/Themes/dark");
}

class SettingsCrashSafety : public testing::Test {
protected:
    void SetUp() override
    {
        sandbox::removeFile(SYSTEM_SETTINGS_FILE);
        loadSystemStateText(&sShm, nullptr, nullptr);
    }
};

TEST_F(SettingsCrashSafety, FullSaveLeavesTheOldOrTheNewFileWhole)
{
    sandbox::KillDuringSaves run;
    run.path = SYSTEM_SETTINGS_FILE;
    run.save = [](long n) {
        fullSaveOf(n);
        saveSystemState(&sShm, "/mnt/UDISK/Themes/dark");
    };
    run.contentOf = [](long n) { return n == 0 ? std::string() : fullSaveOf(n); };
    run.startUpCleanup = [] { removeLeftoverTemporaries(SYSTEM_SETTINGS_FILE); };
    sandbox::expectSoundAfterKills("full save", run);
}

TEST_F(SettingsCrashSafety, OneMemberSaveLeavesTheOldOrTheNewFileWhole)
{
    std::string base = fullSaveOf(7);
    sandbox::writeFile(SYSTEM_SETTINGS_FILE, base);
    sandbox::KillDuringSaves run;
    run.path = SYSTEM_SETTINGS_FILE;
    run.save = [](long n) { saveSystemStateKey("vol", static_cast<int>(n % 21)); };
    run.contentOf = [base](long n) {
        if (n == 0)
            return base;
        std::string text;
        systemStateKeyText(base.c_str(), "vol", static_cast<int>(n % 21), &text);
        return text;
    };
    run.startUpCleanup = [] { removeLeftoverTemporaries(SYSTEM_SETTINGS_FILE); };
    sandbox::expectSoundAfterKills("one-member save", run);
}

// The harness itself: a writer that rewrites the file in place is caught.
TEST(KillDuringSavesHarness, CatchesAWriterThatRewritesInPlace)
{
    const std::string path = "/mnt/UDISK/in-place.txt";
    sandbox::removeFile(path);
    auto contentOf = [](long n) { return n == 0 ? std::string() : std::string(256 * 1024, 'a' + n % 26); };
    sandbox::KillDuringSaves run;
    run.path = path;
    run.kills = 200;
    run.save = [path, contentOf](long n) {
        std::string text = contentOf(n);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        for (size_t at = 0; at < text.size(); at += 4096)
            if (write(fd, text.data() + at, 4096) != 4096)
                break;
        close(fd);
    };
    run.contentOf = contentOf;
    sandbox::KillFigures figures = sandbox::killDuringSaves(run);
    EXPECT_NE(figures.failure, "") << "no torn file in " << figures.kills << " kills";
}

} // namespace
