// Reading the song list files at start when the card fails a read now and
// then: a passing failure is tried again, and only a file that stays
// unreadable is put aside.
#include "music_paths.h"
#include "sandbox_support.h"
#include "song_list.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// The errors the next reads of the favourites file give, one per read.
std::deque<int> gReadErrors;

bool isFavouritesFile(int fd)
{
    char link[64];
    char target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    return n > 0 && std::string(target, static_cast<size_t>(n)) == SONG_LIST_FAVORITE_FILE;
}
} // namespace

// Every read of this program passes here.
extern "C" ssize_t read(int fd, void *buffer, size_t size)
{
    if (!gReadErrors.empty() && isFavouritesFile(fd)) {
        errno = gReadErrors.front();
        gReadErrors.pop_front();
        return -1;
    }
    return syscall(SYS_read, fd, buffer, size);
}

namespace {
const char kList[] = R"([{"name": "a", "path": "Music/a.mp3"}, {"name": "b", "path": "Music/b.mp3"}])";
const std::string kAside = std::string(SONG_LIST_FAVORITE_FILE) + ".unreadable";

TEST(SongListFiles, APassingReadErrorIsTriedAgainAndOnlyALastingOnePutsTheListAside)
{
    const struct {
        const char *what;
        std::deque<int> errors;
        bool loaded;
    } cases[] = {
        {"a signal", {EINTR}, true},
        {"the card fails once", {EIO}, true},
        {"a signal, then the card twice", {EINTR, EIO, EIO}, true},
        {"the card keeps failing", {EIO, EIO, EIO, EIO, EIO, EIO}, false},
    };
    for (const auto &c : cases) {
        song_list_clear(LIST_FAVORITE);
        sandbox::removeFile(kAside);
        sandbox::writeFile(SONG_LIST_FAVORITE_FILE, kList);
        gReadErrors = c.errors;
        song_list_load_all();
        gReadErrors.clear();
        std::vector<MusicItem> songs = song_list_copy(LIST_FAVORITE);
        if (c.loaded) {
            EXPECT_EQ(songs.size(), 2u) << c.what;
            EXPECT_EQ(songs.empty() ? "" : songs.back().path, "/mnt/SDCARD/Music/b.mp3") << c.what;
            EXPECT_EQ(sandbox::readFile(SONG_LIST_FAVORITE_FILE), kList) << c.what;
            EXPECT_FALSE(sandbox::fileExists(kAside)) << c.what;
        } else {
            EXPECT_TRUE(songs.empty()) << c.what;
            EXPECT_FALSE(sandbox::fileExists(SONG_LIST_FAVORITE_FILE)) << c.what;
            EXPECT_EQ(sandbox::readFile(kAside), kList) << c.what;
        }
    }
    sandbox::removeFile(kAside);
}

} // namespace
