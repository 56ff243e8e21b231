// The pieces the stick daemon and the menu's calibration share: the serial
// port set-up (on a pseudo-terminal, as the sandbox's ports are), the stick
// frame and the calibration file.
#include "common/stick_calibration.h"
#include "common/stick_frame.h"
#include "common/uart_setup.h"
#include "sandbox_support.h"

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// A pseudo-terminal pair; the program side is opened through its link, as a
// port would be.
class PortPair {
public:
    PortPair()
    {
        char name[64];
        if (openpty(&mMaster, &mSlave, name, nullptr, nullptr) != 0)
            abort();
        unlink(kLink);
        if (symlink(name, kLink) != 0)
            abort();
    }
    ~PortPair()
    {
        close(mMaster);
        close(mSlave);
        unlink(kLink);
    }
    int master() const { return mMaster; }
    termios attributes() const
    {
        termios t;
        tcgetattr(mSlave, &t);
        return t;
    }
    static constexpr const char *kLink = "/dev/ttyS9";

private:
    int mMaster = -1;
    int mSlave = -1;
};

TEST(UartSetup, RawAt19200EightNoneOne)
{
    PortPair pair;
    int fd = orvani_uart_open(PortPair::kLink);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "later reads block";
    ASSERT_EQ(orvani_uart_set(fd, 19200, 0, 8, 1, 'N'), 0);
    termios t = pair.attributes();
    EXPECT_EQ(cfgetispeed(&t), B19200);
    EXPECT_EQ(cfgetospeed(&t), B19200);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ECHOE | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON | ISTRIP | INLCR | IGNCR), 0u);
    EXPECT_EQ(t.c_cc[VMIN], 1);
    EXPECT_EQ(t.c_cc[VTIME], 1);

    // Raw: a frame's bytes come through unchanged, a read returns at once
    // with what is there.
    const unsigned char frame[] = {0xFF, 0x0D, 0x0A, 0x08, 0x66, 0x11, 0x13, 0xFE};
    ASSERT_EQ(write(pair.master(), frame, sizeof frame), static_cast<ssize_t>(sizeof frame));
    unsigned char got[99];
    ASSERT_EQ(read(fd, got, sizeof got), static_cast<ssize_t>(sizeof frame));
    EXPECT_EQ(memcmp(got, frame, sizeof frame), 0);
    close(fd);
}

// The character format as the port was asked to take it: a pseudo-terminal
// keeps the speed and the modes but not the hardware bits, which the host
// form of the port writes down.
std::vector<std::string> setups()
{
    std::string text = sandbox::readFile("/var/lib/orvani-host/serial/ttyS9.setup");
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

bool sameModes(const termios &a, const termios &b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b);
}

TEST(UartSetup, FormatsAndRefusals)
{
    sandbox::removeFile("/var/lib/orvani-host/serial/ttyS9.setup");
    PortPair pair;
    int fd = orvani_uart_open(PortPair::kLink);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(orvani_uart_set(fd, 9600, 1, 7, 2, 'e'), 0);
    termios t = pair.attributes();
    EXPECT_EQ(cfgetispeed(&t), B9600);
    EXPECT_NE(t.c_iflag & INPCK, 0u);
    ASSERT_EQ(orvani_uart_set(fd, 57600, 0, 8, 1, 'o'), 0) << "an unknown speed keeps the port's";
    t = pair.attributes();
    EXPECT_EQ(cfgetispeed(&t), B9600);
    ASSERT_EQ(orvani_uart_set(fd, 300, 2, 5, 1, 'S'), 0);
    t = pair.attributes();
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF)) << "software flow control";
    EXPECT_EQ(setups(), (std::vector<std::string>{
                            "speed=9600 format=7E2 rtscts=on receiver=on raw=yes input_parity_check=on vmin=1 vtime=1",
                            "speed=9600 format=8O1 rtscts=off receiver=on raw=yes input_parity_check=on vmin=1 vtime=1",
                            "speed=300 format=5N1 rtscts=off receiver=on raw=no input_parity_check=on vmin=1 vtime=1",
                        }));

    termios before = pair.attributes();
    struct Refused {
        int dataBits, stopBits, parity;
    };
    for (Refused r : {Refused{9, 1, 'N'}, Refused{8, 3, 'N'}, Refused{8, 1, 'x'}}) {
        EXPECT_EQ(orvani_uart_set(fd, 115200, 0, r.dataBits, r.stopBits, r.parity), -1);
        EXPECT_TRUE(sameModes(before, pair.attributes())) << "a refused set-up leaves the port as it was";
        EXPECT_EQ(fcntl(fd, F_GETFD), FD_CLOEXEC) << "and the descriptor open";
    }
    EXPECT_EQ(setups().size(), 3u);
    close(fd);
}

TEST(UartSetup, WhatIsNoPort)
{
    EXPECT_EQ(orvani_uart_open("/dev/ttyS8"), -1);
    sandbox::writeFile("/tmp/not-a-port", "");
    int fd = orvani_uart_open("/tmp/not-a-port");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(orvani_uart_set(fd, 19200, 0, 8, 1, 'N'), -1);
    close(fd);
}

std::vector<uint8_t> frameBytes(uint8_t buttons, int x, int y)
{
    return {0xFF, 0x00, buttons, uint8_t(x >> 8), uint8_t(x), uint8_t(y >> 8), uint8_t(y), 0xFE};
}

TEST(StickFrame, OneReadAsTheDaemonTakesIt)
{
    std::vector<uint8_t> good = frameBytes(0x21, 0x0866, 0x1113);
    StickFrame f;
    ASSERT_TRUE(stick_frame_from_read(good.data(), good.size(), &f));
    EXPECT_EQ(stick_frame_buttons(f), 0x21);
    EXPECT_EQ(stick_frame_x(f), 0x0866);
    EXPECT_EQ(stick_frame_y(f), 0x1113);

    std::vector<uint8_t> longer = good;
    longer.insert(longer.end(), 8, 0x55);
    EXPECT_TRUE(stick_frame_from_read(longer.data(), longer.size(), &f));
    EXPECT_FALSE(stick_frame_from_read(good.data(), 7, &f));
    std::vector<uint8_t> shifted = {0x00};
    shifted.insert(shifted.end(), good.begin(), good.end());
    EXPECT_FALSE(stick_frame_from_read(shifted.data(), shifted.size(), &f));
    std::vector<uint8_t> badEnd = good;
    badEnd[7] = 0xFD;
    EXPECT_FALSE(stick_frame_from_read(badEnd.data(), badEnd.size(), &f));
}

TEST(StickFrame, StreamResynchronisesOnTheMarkers)
{
    std::vector<uint8_t> a = frameBytes(0xFF, 1000, 2000);  // buttons 0xFF: a start marker inside
    std::vector<uint8_t> b = frameBytes(0x02, 3000, 1500);
    std::vector<uint8_t> stream = {0x13, 0xFE, 0xFF, 0x00};  // the tail of a frame, a false start
    stream.insert(stream.end(), a.begin(), a.end());
    stream.insert(stream.end(), b.begin(), b.end());

    // Whatever the reads' boundaries, the same two frames come out.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        StickFrameStream s{};
        StickFrame latest{};
        size_t frames = stick_frame_stream_feed(&s, stream.data(), cut, &latest);
        if (frames == 1) {
            EXPECT_EQ(stick_frame_x(latest), 1000) << cut;
        }
        frames += stick_frame_stream_feed(&s, stream.data() + cut, stream.size() - cut, &latest);
        EXPECT_EQ(frames, 2u) << "cut at " << cut;
        EXPECT_EQ(stick_frame_x(latest), 3000);
        EXPECT_EQ(stick_frame_y(latest), 1500);
    }
    StickFrameStream s{};
    StickFrame untouched{};
    std::vector<uint8_t> noise(300, 0xFF);
    EXPECT_EQ(stick_frame_stream_feed(&s, noise.data(), noise.size(), &untouched), 0u);
    EXPECT_LT(s.count, kStickFrameSize);
}

TEST(StickCalibration, FileText)
{
    struct Case {
        const char *text;
        size_t width;
        bool usable;
        StickCalibration expected;
    };
    const StickCalibration d = kStickCalibrationDefault;
    const Case cases[] = {
        {"x_min=1000\nx_max=3000\ny_min=1100\ny_max=3100\nx_zero=2000\ny_zero=2100\n", 15, true,
         {1000, 3000, 1100, 3100, 2000, 2100}},
        {"x_min=0123\n", 15, true, {123, d.x_max, d.y_min, d.y_max, d.x_zero, d.y_zero}},
        // A missing key keeps its default, the others stay as read.
        {"y_min=1000\nx_zero=2200\n", 15, true, {d.x_min, d.x_max, 1000, d.y_max, 2200, d.y_zero}},
        // Rest at an end of the range, or outside it: all defaults.
        {"x_max=2150\n", 15, false, d},
        {"x_min=2150\n", 15, false, d},
        {"y_zero=3000\n", 15, false, d},
        {"x_min=2500\n", 15, false, d},
        // The daemon reads four characters, the menu up to fifteen of the line.
        {"x_zero=1100\nx_max=12345\n", 4, true, {d.x_min, 1234, d.y_min, d.y_max, 1100, d.y_zero}},
        {"x_zero=1100\nx_max=12345\n", 15, true, {d.x_min, 12345, d.y_min, d.y_max, 1100, d.y_zero}},
        {"x_min=-20\n", 4, true, {-20, d.x_max, d.y_min, d.y_max, d.x_zero, d.y_zero}},
        // No number, a value on the next line, one too large for an int.
        {"x_min=abc\nx_max=\n3000\ny_max=99999999999999\n", 15, true, d},
        {"", 15, true, d},
    };
    for (const Case &c : cases) {
        StickCalibration got{};
        EXPECT_EQ(stick_calibration_parse(c.text, strlen(c.text), c.width, &got), c.usable) << c.text;
        EXPECT_EQ(memcmp(&got, &c.expected, sizeof got), 0) << c.text << " -> " << got.x_min << " " << got.x_max
                                                            << " " << got.y_min << " " << got.y_max << " "
                                                            << got.x_zero << " " << got.y_zero;
    }
    // Bytes after a zero are still read: the text is a length, not a string.
    const char withZero[] = "\0x_min=900\n";
    StickCalibration got{};
    stick_calibration_parse(withZero, sizeof withZero - 1, 15, &got);
    EXPECT_EQ(got.x_min, 900);
}

TEST(StickCalibration, WrittenTextReadsBack)
{
    StickCalibration c = {1001, 2999, 1102, 3003, 2050, 2075};
    char text[256];
    int n = stick_calibration_format(c, text, sizeof text);
    EXPECT_STREQ(text, "x_min=1001\nx_max=2999\ny_min=1102\ny_max=3003\nx_zero=2050\ny_zero=2075\n");
    StickCalibration back{};
    ASSERT_TRUE(stick_calibration_parse(text, static_cast<size_t>(n), 4, &back));
    EXPECT_EQ(memcmp(&back, &c, sizeof c), 0);
}

} // namespace
