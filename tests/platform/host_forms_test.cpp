#include "platform/mixer.h"
#include "platform/titledex.h"
#include "platform/uinput.h"
#include "platform/varcell.h"
#include "sandbox_support.h"

#include <climits>
#include <cstring>
#include <fcntl.h>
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

TEST(HostUinput, RecordPastItsFirstStepAndAFifoNobodyReads)
{
    int fd = uinput_open();
    ASSERT_GE(fd, 0);
    struct uinput_setup setup;
    memset(&setup, 0, sizeof setup);
    strcpy(setup.name, "host form test pad");
    ASSERT_EQ(uinput_setup_device(fd, &setup), 0);
    ASSERT_EQ(uinput_create(fd), 0);
    // Batches of 32 events with their reports, "1 300 <n>\n" and "0 0 0\n":
    // well past the record's first megabyte; the ends of the value's range
    // in the first batch.
    constexpr int kBatches = 5000, kKeys = 32;
    const int ends[] = {INT_MIN, INT_MAX, -1};
    std::string expected;
    for (int b = 0; b < kBatches; ++b) {
        struct input_event events[2 * kKeys];
        memset(events, 0, sizeof events);
        for (int i = 0; i < kKeys; ++i) {
            int value = b == 0 && i < 3 ? ends[i] : (i % 2 ? -1 : 1) * (b * kKeys + i);
            events[2 * i].type = EV_KEY;
            events[2 * i].code = 300;
            events[2 * i].value = value;
            expected += "1 300 " + std::to_string(value) + "\n0 0 0\n";
        }
        ASSERT_EQ(uinput_write_events(fd, events, 2 * kKeys), static_cast<int>(sizeof events)) << b;
    }
    ASSERT_GT(expected.size(), 1u << 20);
    std::string record = sandbox::readFile("/var/lib/orvani-host/uinput/event0.events");
    EXPECT_EQ(record.substr(0, record.find('\0')), expected);

    // Nobody read the FIFO: it holds the newest events, at most a page.
    int reader = open("/dev/input/event0", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    struct input_event waiting[1024];
    ssize_t got = read(reader, waiting, sizeof waiting);
    close(reader);
    ASSERT_GT(got, 0);
    EXPECT_LE(got, 4096);
    EXPECT_EQ(got % sizeof waiting[0], 0u);
    size_t count = static_cast<size_t>(got) / sizeof waiting[0];
    EXPECT_EQ(waiting[count - 2].value, -(kBatches * kKeys - 1));
    EXPECT_EQ(waiting[count - 1].type, EV_SYN);
    EXPECT_EQ(uinput_close(fd), 0);
}

} // namespace
