// The poll set of keywatchd's device access: FIFOs under /dev/input stand in
// for input devices (the platform's host form answers for them).
#include "input_devices.h"

#include "sandbox_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// One event as the callback received it, kept whole so a test can compare type, code and value
// after the read.
struct Seen {
    int type, code, value;
};
// Global because the callback is a plain function with no argument that could carry a test's own
// list. SetUp empties it, so sizes and indexes count from the start of each test.
std::vector<Seen> gSeen;

void record(int type, int code, int value)
{
    gSeen.push_back({type, code, value});
}

// Builds one 24-byte record laid out like the 64-bit Linux input_event: 16 bytes of time, left
// zero here, then type at 16, code at 18 and value at 20.
std::string eventBytes(uint16_t type, uint16_t code, int32_t value)
{
    char data[24] = {};
    memcpy(data + 16, &type, 2);
    memcpy(data + 18, &code, 2);
    memcpy(data + 20, &value, 4);
    return std::string(data, sizeof data);
}

// A device FIFO with the test's own writing end.
struct Fifo {
    std::string path;
    int fd = -1;
    explicit Fifo(const std::string &name) : path(std::string(INPUT_DIR "/") + name)
    {
        mkfifo(path.c_str(), 0644);
        // Opening for both reading and writing keeps open from waiting for a peer on Linux. It
        // also leaves a writer in place, so an emptied FIFO has no data rather than an end of
        // file.
        fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    }
    ~Fifo()
    {
        close(fd);
        // Removing the name is also what produces the deletion notice in
        // FollowsCreationAndDeletionNotices.
        unlink(path.c_str());
    }
    // The whole count must go out, since a short write would shift the record boundaries for later
    // reads. A failed ASSERT here leaves only this helper; the calling test goes on.
    void write(const std::string &bytes) const { ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
};

// Entry 0 of the poll set is the folder watch, so devices start at index 1 and number one less
// than the entries.
int deviceCount()
{
    int count;
    devices_poll_entries(&count);
    return count - 1;
}

class InputDevices : public ::testing::Test {
protected:
    // The poll set belongs to the process, so it is set up once for the suite and its devices
    // carry over from test to test.
    static void SetUpTestSuite() { ASSERT_EQ(devices_init(), 0); }
    void SetUp() override
    {
        gSeen.clear();
        // Entry 1 is dropped repeatedly because the next device moves into that place; devices
        // left by the previous test go this way.
        while (deviceCount() > 0)
            devices_drop(1);
    }
};

// The burst is 300 x 24 = 7200 bytes plus the first 10 bytes of one more record. A single read
// call must deliver the 300 whole events and hold the 10 bytes until the other 14 arrive; losing
// them would misalign what follows.
TEST_F(InputDevices, ReadsEveryQueuedEventAndKeepsAPartialOne)
{
    Fifo fifo("event0");
    ASSERT_EQ(add_input_device(fifo.path.c_str(), NOTIFY_PRINT_ERRORS), 0);
    std::string burst;
    for (int i = 0; i < 300; ++i)
        burst += eventBytes(1, 314, i % 2);
    std::string last = eventBytes(1, 115, 1);
    fifo.write(burst + last.substr(0, 10));
    ASSERT_EQ(devices_read_events(1, record), 0);
    ASSERT_EQ(gSeen.size(), 300u);
    EXPECT_EQ(gSeen[299].value, 1);
    fifo.write(last.substr(10));
    ASSERT_EQ(devices_read_events(1, record), 0);
    ASSERT_EQ(gSeen.size(), 301u);
    EXPECT_EQ(gSeen[300].code, 115);
    EXPECT_EQ(gSeen[300].value, 1);
}

TEST_F(InputDevices, AFailingDeviceIsReportedForDropping)
{
    Fifo first("event0");
    Fifo second("event1");
    ASSERT_EQ(add_input_device(first.path.c_str(), 0), 0);
    ASSERT_EQ(add_input_device(second.path.c_str(), 0), 0);
    // The first device's descriptor now reads like a device that went away.
    int count;
    struct pollfd *entries = devices_poll_entries(&count);
    // A directory opens for reading but read() on it fails. dup2 puts it under the descriptor
    // number the poll set already holds, so the set needs no change to see a failing device.
    int folder = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dup2(folder, entries[1].fd), 0);
    close(folder);
    EXPECT_EQ(devices_read_events(1, record), -1);
    // The read only reports the failure with -1; taking the entry out is the caller's step.
    // Afterwards event1 sits at index 1, which the next read relies on.
    devices_drop(1);
    ASSERT_EQ(deviceCount(), 1);
    second.write(eventBytes(1, 116, 1));
    ASSERT_EQ(devices_read_events(1, record), 0);
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].code, 116);
}

std::vector<int> gLost;

void recordLost(int code)
{
    gLost.push_back(code);
}

TEST_F(InputDevices, ADroppedDeviceLetsGoOfTheKeysItHeld)
{
    devices_set_lost_key_handler(recordLost);
    gLost.clear();
    Fifo fifo("event0");
    ASSERT_EQ(add_input_device(fifo.path.c_str(), 0), 0);
    // Volume up and A down, A up again, the left trigger pressed, the right
    // one only touched.
    fifo.write(eventBytes(1, 115, 1) + eventBytes(1, 305, 1) + eventBytes(1, 305, 0) + eventBytes(3, 2, 200) +
               eventBytes(3, 5, 100) + eventBytes(1, 115, 2));
    ASSERT_EQ(devices_read_events(1, record), 0);
    devices_drop(1);
    // Code 115 stays held because a repeat (value 2) is no release, while 305 was released and is
    // absent. Code 312 was never sent as a key: it stands for axis 2 at 200, whereas axis 5 at 100
    // does not count as pressed.
    EXPECT_EQ(gLost, (std::vector<int>{115, 312}));
    // The handler outlives the test, and SetUp drops devices, so it is taken out to keep later
    // drops from reaching recordLost.
    devices_set_lost_key_handler(nullptr);
}

TEST_F(InputDevices, RefusesWhatIsNoInputDevice)
{
    sandbox::writeFile(INPUT_DIR "/notes", "text");
    mkdir(INPUT_DIR "/by-id", 0755);
    EXPECT_EQ(add_input_device(INPUT_DIR "/notes", NOTIFY_PRINT_ERRORS), -1);
    EXPECT_EQ(add_input_device(INPUT_DIR "/by-id", NOTIFY_PRINT_ERRORS), -1);
    EXPECT_EQ(add_input_device(INPUT_DIR "/missing", NOTIFY_PRINT_ERRORS), -1);
    EXPECT_EQ(deviceCount(), 0);
    Fifo fifo("event3");
    // The scan succeeds although the folder also holds a text file and a subfolder: unsuitable
    // entries are passed over, and only the FIFO is added.
    EXPECT_EQ(scan_input_dir(), 0);
    EXPECT_EQ(deviceCount(), 1);
    EXPECT_EQ(remove_input_device(INPUT_DIR "/missing", 0), -1);
    EXPECT_EQ(remove_input_device(fifo.path.c_str(), 0), 0);
    EXPECT_EQ(deviceCount(), 0);
    unlink(INPUT_DIR "/notes");
    rmdir(INPUT_DIR "/by-id");
}

TEST_F(InputDevices, FollowsCreationAndDeletionNotices)
{
    ASSERT_EQ(devices_watch_folder(), 0);
    int count;
    struct pollfd *entries = devices_poll_entries(&count);
    {
        Fifo fifo("event7");
        // The subfolder's notice is queued with the FIFO's before read_notify runs, and it must
        // not add a device: the count expected below is 1.
        mkdir(INPUT_DIR "/by-path", 0755);
        ASSERT_EQ(poll(entries, 1, 2000), 1);
        read_notify(entries[0].fd, 0);
        EXPECT_EQ(deviceCount(), 1);
        rmdir(INPUT_DIR "/by-path");
    }
    // The FIFO's destructor has just run at the end of the block and queued the deletion. The
    // entries are fetched afresh because the set changed since the first call.
    entries = devices_poll_entries(&count);
    ASSERT_EQ(poll(entries, 1, 2000), 1);
    read_notify(entries[0].fd, 0);
    EXPECT_EQ(deviceCount(), 0);
}

TEST_F(InputDevices, DescriptorsAreNotInherited)
{
    Fifo fifo("event0");
    ASSERT_EQ(add_input_device(fifo.path.c_str(), 0), 0);
    int count;
    struct pollfd *entries = devices_poll_entries(&count);
    // Starting at 0 includes the folder watch, which must not leak into a started program any more
    // than a device.
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(fcntl(entries[i].fd, F_GETFD) & FD_CLOEXEC) << i;
}
} // namespace
