/*
 * Downloads a host's picture into a uniquely named temporary file next to its final place, and
 * offers a header check to run before the picture is kept. fetchLobbyIcon makes the folder, sweeps
 * stale temporaries out of it, then has mkstemp reserve the name wget writes to. After success the
 * temporary file is the caller's to move or delete; after a failure it is removed here. The prefix
 * and the random length tie the naming to the sweep, so they must change together.
 */
#include "deskui/network/model/lobby_icon_fetch.h"

#include "common/child_process.h"
#include "common/logger.h"
#include "common/picture_header.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {
// A host that does not answer holds the icon worker at most this long.
constexpr int kWgetLimitMs = 15000;
const char *const kWgetLog = "/tmp/wget.logs";
const char kTemporaryPrefix[] = ".lobby-icon.";
constexpr size_t kTemporaryRandomLength = 6; // mkstemp's XXXXXX
// Well beyond a download's time limit and the decoding after it.
constexpr time_t kLeftoverAgeSeconds = 4 * kWgetLimitMs / 1000;

bool makeFolders(const std::string &folder)
{
    // For "/a/b/" this tries "/a", "/a/b" and "/a/b/". Starting at 1 skips the empty text before a
    // leading slash, and EEXIST lets the folders already there pass.
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/')
            continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace

bool pictureFileSane(const std::string &path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The frame header of a JPEG may come after its other segments.
    std::vector<unsigned char> head(64 * 1024);
    // Only these first 64 KiB are looked at, and the sides are taken from the header without
    // decoding the picture.
    ssize_t n = read(fd, head.data(), head.size());
    close(fd);
    int w = 0, h = 0;
    if (n <= 0 || !pictureHeaderSize(head.data(), static_cast<size_t>(n), &w, &h))
        return false;
    return w > 0 && h > 0 && w <= kLobbyIconMaxSide && h <= kLobbyIconMaxSide;
}

bool isLobbyIconTemporary(const char *name)
{
    // sizeof counts the terminating null, hence the minus one: 12 characters of prefix and 6
    // random ones make a name of exactly 18.
    const size_t prefixLength = sizeof kTemporaryPrefix - 1;
    if (strncmp(name, kTemporaryPrefix, prefixLength) != 0 || strlen(name) != prefixLength + kTemporaryRandomLength)
        return false;
    for (const char *c = name + prefixLength; *c; ++c)
        if (!isalnum(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

int removeLeftoverLobbyIcons(const std::string &folder)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    const time_t now = time(nullptr);
    int removed = 0;
    while (struct dirent *entry = readdir(dir)) {
        if (!isLobbyIconTemporary(entry->d_name))
            continue;
        const std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + entry->d_name;
        struct stat st;
        // lstat does not follow a symbolic link, so a link with a fitting name is not a regular
        // file here and stays. The age limit works out as 4 * 15000 / 1000 = 60 seconds.
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || now - st.st_mtime < kLeftoverAgeSeconds)
            continue;
        if (unlink(path.c_str()) == 0) {
            oprintf("lobby: removed %s, left by an interrupted download\n", path.c_str());
            ++removed;
        }
    }
    closedir(dir);
    return removed;
}

int fetchLobbyIcon(const std::string &url, const std::string &localPath, std::string *tempPath)
{
    // The card keeps its downloaded pictures folder as the console does.
    mkdir("/mnt/SDCARD/Thumbs/", 0777);
    const size_t slash = localPath.rfind('/');
    if (slash == std::string::npos)
        return -1;
    // The slash is kept, so the temporary name can be appended directly.
    const std::string folder = localPath.substr(0, slash + 1);
    if (!makeFolders(folder)) {
        oprintf("lobby: cannot make %s: %s\n", folder.c_str(), strerror(errno));
        return -1;
    }
    removeLeftoverLobbyIcons(folder);
    std::string temp = folder + kTemporaryPrefix + "XXXXXX";
    // mkstemp replaces the X's inside temp and creates the file, so the descriptor can be closed
    // and wget given the name.
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        oprintf("lobby: no temporary file in %s: %s\n", folder.c_str(), strerror(errno));
        return -1;
    }
    close(fd);
    const int rc = runWaited({"wget", "-o", kWgetLog, "-O", temp, url}, kWgetLimitMs);
    unlink(kWgetLog);
    oprintf("download %s to %s\n", url.c_str(), localPath.c_str());
    struct stat st;
    // The file exists even when wget wrote nothing, which is why an empty one counts as a failure.
    // Exactly kLobbyIconMaxBytes is still accepted.
    if (rc != 0 || stat(temp.c_str(), &st) != 0 || st.st_size <= 0 ||
        static_cast<size_t>(st.st_size) > kLobbyIconMaxBytes) {
        oprintf("lobby: download of %s failed (%d)\n", url.c_str(), rc);
        unlink(temp.c_str());
        return -1;
    }
    *tempPath = temp;
    return 0;
}
