// The canvas and the command FIFO the widget shares with the overlay: made
// only in a folder nobody else may change, never through a planted link or
// a second name of another file, and a canvas the overlay still maps stays
// whole across a restart.
#include "widget_files.h"

#include "sandbox_support.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char *const kFolder = "/tmp/widget_files";
const std::string kCanvas = std::string(kFolder) + "/vfb_osd";
const std::string kFifo = std::string(kFolder) + "/widget_cmd";
const std::string kVictim = "/tmp/victim";

class WidgetFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        system(("rm -rf " + std::string(kFolder) + " " + kVictim).c_str());
        ASSERT_EQ(mkdir(kFolder, 0755), 0);
        sandbox::writeFile(kVictim, "keep me");
    }
    void TearDown() override
    {
        widget_canvas_close(&canvas);
    }
    WidgetCanvas canvas;
};

struct stat statOf(const std::string &path)
{
    struct stat st = {};
    lstat(path.c_str(), &st);
    return st;
}

TEST_F(WidgetFiles, CanvasIsAZeroedFileOfItsSizeReadableByTheOverlay)
{
    sandbox::writeFile(kCanvas, std::string(10, 'x'));
    chmod(kCanvas.c_str(), 0666);
    ASSERT_EQ(widget_canvas_open(kCanvas.c_str(), 4096, &canvas), 0);
    struct stat st = statOf(kCanvas);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(st.st_size, 4096);
    EXPECT_EQ(sandbox::readFile(kCanvas), std::string(4096, '\0'));
    static_cast<unsigned char *>(canvas.pixels)[4095] = 7;
    EXPECT_EQ(sandbox::readFile(kCanvas)[4095], 7) << "the mapping is the file";
}

TEST_F(WidgetFiles, PlantedLinksAndSecondNamesAreReplaced)
{
    ASSERT_EQ(symlink(kVictim.c_str(), kCanvas.c_str()), 0);
    ASSERT_EQ(widget_canvas_open(kCanvas.c_str(), 4096, &canvas), 0);
    EXPECT_TRUE(S_ISREG(statOf(kCanvas).st_mode));
    widget_canvas_close(&canvas);

    ASSERT_EQ(unlink(kCanvas.c_str()), 0);
    ASSERT_EQ(link(kVictim.c_str(), kCanvas.c_str()), 0);
    ASSERT_EQ(widget_canvas_open(kCanvas.c_str(), 4096, &canvas), 0);
    EXPECT_EQ(statOf(kCanvas).st_nlink, 1u);
    EXPECT_NE(statOf(kCanvas).st_ino, statOf(kVictim).st_ino);

    ASSERT_EQ(symlink(kVictim.c_str(), kFifo.c_str()), 0);
    int readFd, keepFd;
    ASSERT_EQ(widget_fifo_open(kFifo.c_str(), &readFd, &keepFd), 0);
    EXPECT_TRUE(S_ISFIFO(statOf(kFifo).st_mode));
    EXPECT_EQ(statOf(kFifo).st_mode & 07777, 0600u);
    close(readFd);
    close(keepFd);

    EXPECT_EQ(sandbox::readFile(kVictim), "keep me");
    EXPECT_TRUE(S_ISREG(statOf(kVictim).st_mode));
}

TEST_F(WidgetFiles, OnlyAFolderOfOursIsUsed)
{
    // A folder of ours that others could write to is closed to them.
    chmod(kFolder, 0777);
    EXPECT_TRUE(widget_folder_is_private(kCanvas.c_str()));
    EXPECT_EQ(statOf(kFolder).st_mode & 0777, 0755u);

    // Someone else's folder, a link to a folder, a missing folder: no canvas.
    ASSERT_EQ(chown(kFolder, 1234, 1234), 0);
    chmod(kFolder, 0777);
    EXPECT_FALSE(widget_folder_is_private(kCanvas.c_str()));
    EXPECT_NE(widget_canvas_open(kCanvas.c_str(), 4096, &canvas), 0);
    int readFd, keepFd;
    EXPECT_NE(widget_fifo_open(kFifo.c_str(), &readFd, &keepFd), 0);
    EXPECT_FALSE(sandbox::fileExists(kCanvas));

    ASSERT_EQ(system("rm -rf /tmp/widget_files /tmp/real_folder && mkdir /tmp/real_folder && "
                     "ln -s /tmp/real_folder /tmp/widget_files"),
              0);
    EXPECT_NE(widget_canvas_open(kCanvas.c_str(), 4096, &canvas), 0);
    EXPECT_FALSE(sandbox::fileExists("/tmp/real_folder/vfb_osd"));
    EXPECT_NE(widget_canvas_open("/tmp/no_such_folder/vfb_osd", 4096, &canvas), 0);
}

TEST_F(WidgetFiles, ARestartKeepsTheOverlaysMappingWhole)
{
    ASSERT_EQ(widget_canvas_open(kCanvas.c_str(), 8192, &canvas), 0);
    // The overlay maps the canvas read-only and keeps it.
    int fd = open(kCanvas.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    void *overlay = mmap(nullptr, 8192, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    ASSERT_NE(overlay, MAP_FAILED);
    ino_t before = statOf(kCanvas).st_ino;
    widget_canvas_close(&canvas);

    // The next server takes the same file in place.
    ASSERT_EQ(widget_canvas_open(kCanvas.c_str(), 8192, &canvas), 0);
    EXPECT_EQ(statOf(kCanvas).st_ino, before);
    static_cast<unsigned char *>(canvas.pixels)[8191] = 42;
    EXPECT_EQ(static_cast<const unsigned char *>(overlay)[8191], 42) << "the overlay sees the new frames";
    munmap(overlay, 8192);
}

TEST_F(WidgetFiles, FifoOpensWithoutAWriterAndNeverHangsUp)
{
    int readFd, keepFd;
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(widget_fifo_open(kFifo.c_str(), &readFd, &keepFd), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

    // The overlay writes one word and goes away.
    int writer = open(kFifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "left\n", 5), 5);
    close(writer);
    char text[16] = {};
    ASSERT_EQ(read(readFd, text, sizeof text), 5);
    EXPECT_STREQ(text, "left\n");

    // With the writer gone the wait still waits rather than reporting a
    // hang-up at once (which would make the reader spin).
    struct pollfd pfd = {readFd, POLLIN, 0};
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(poll(&pfd, 1, 100), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));

    // An earlier run's FIFO of ours is taken as it is.
    close(readFd);
    close(keepFd);
    ino_t before = statOf(kFifo).st_ino;
    ASSERT_EQ(widget_fifo_open(kFifo.c_str(), &readFd, &keepFd), 0);
    EXPECT_EQ(statOf(kFifo).st_ino, before);
    close(readFd);
    close(keepFd);
}
} // namespace
