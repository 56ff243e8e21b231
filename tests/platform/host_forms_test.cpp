/*
 * The host forms of the key slots, the mixer and the game names are run against real shared memory
 * and files. Each test changes something through the platform calls and then looks at it from
 * another side: a second process, the control's file or the returned name. The out-of-range and
 * unknown cases fix what a caller gets back on failure.
 */
#include "platform/mixer.h"
#include "platform/titledex.h"
#include "platform/varcell.h"
#include "sandbox_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(HostSlots, ProgramsShareTheSameSlots)
{
    ShmInfo mine;
    ASSERT_EQ(InitKeyShm(&mine), 0);
    SetKeyShm(&mine, 4, 0);
    pid_t child = fork();
    if (child == 0) {
        ShmInfo theirs;
        // _exit ends the child at once, so it does not run on into the test program's own
        // remaining work.
        _exit(InitKeyShm(&theirs) == 0 && SetKeyShm(&theirs, 4, 1) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(GetKeyShm(&mine, 4), 1);
    EXPECT_EQ(SetKeyShm(&mine, 20, 1), -1);
    EXPECT_EQ(SetKeyShm(&mine, -1, 1), -1);
    // Reading a slot out of range gives 0, the same as a slot that holds 0; only SetKeyShm reports
    // the error.
    EXPECT_EQ(GetKeyShm(&mine, 20), 0);
    EXPECT_EQ(UninitKeyShm(&mine), 0);
    EXPECT_EQ(GetKeyShm(&mine, 4), 0);
}

TEST(HostMixer, ControlsAreFilesOfChannelValues)
{
    EXPECT_EQ(mixer_open(7), nullptr);
    struct mixer *m = mixer_open(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(mixer_get_ctl(m, 99), nullptr);
    struct mixer_ctl *ctl = mixer_get_ctl(m, 3);
    ASSERT_NE(ctl, nullptr);
    ASSERT_EQ(mixer_ctl_get_num_values(ctl), 2u);
    EXPECT_EQ(mixer_ctl_set_value(ctl, 1, 40), 0);
    // The control has two values, so index 2 is one past the end.
    EXPECT_LT(mixer_ctl_set_value(ctl, 2, 40), 0);
    EXPECT_EQ(mixer_ctl_get_value(ctl, 1), 40);
    mixer_close(m);
    EXPECT_EQ(sandbox::mixerValues(0, 3), (std::vector<int>{0, 40}));
}

TEST(HostGameNames, NamesComeFromTheTable)
{
    // The table is read once, at the first lookup.
    sandbox::writeFile("/var/lib/orvani-host/titledex.tsv", "en.lang\tsf2\tStreet Fighter II\n"
                                                            "ch.lang\tsf2\t街头霸王2\n"
                                                            "broken line\n");
    // The file must be in place before this first lookup, as later changes to it go unseen; the
    // line without tabs must not spoil the others.
    EXPECT_STREQ(GetGameName("en.lang", "sf2"), "Street Fighter II");
    EXPECT_STREQ(GetGameName("ch.lang", "sf2"), "街头霸王2");
    EXPECT_EQ(GetGameName("es.lang", "sf2"), nullptr);
    EXPECT_EQ(GetGameName("en.lang", "unknown"), nullptr);
    EXPECT_EQ(GetGameName(nullptr, "sf2"), nullptr);
}

} // namespace
