/*
 * Loads small files whole or line by line, saves files either in place or through a temporary that
 * is renamed over the target, and checks paths by their text alone. Both ways of saving share one
 * write loop. The atomic save and the cleanup depend on the same temporary name pattern, so a
 * change to the infix or the random length must suit both. Failures come back as return values,
 * some with a log line as well.
 */
#include "common/file_helpers.h"

#include "common/logger.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

namespace {
constexpr long kContentMax = 0x1FFFF;
constexpr int kReadCalls = 10;
// What a save's temporary file adds to the file's name; the six characters
// mkostemp fills follow. No reader looks for a file named so, and no file
// of the user's is mistaken for one by the start-up cleanup.
const char kTemporaryInfix[] = ".tmp-";
constexpr size_t kTemporaryInfixLength = sizeof kTemporaryInfix - 1;
constexpr size_t kTemporaryRandomLength = 6;

// One write may take only part of the data, so this goes on from where it stopped and repeats a
// call that a signal interrupted. Size 0 succeeds without a write.
bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
} // namespace

int loadContent(const char *name, FILE *fp, char **buffer)
{
    if (!fp || !buffer)
        return -1;
    // Stays -1 when the seek fails, so the range check below rejects that case along with empty
    // files and those over 131071 bytes.
    long size = -1;
    if (fseek(fp, 0, SEEK_END) == 0)
        size = ftell(fp);
    rewind(fp);
    if (size < 1 || size > kContentMax) {
        oprintf("%s invalid size %d\n", name, static_cast<int>(size));
        return -1;
    }
    char *data = static_cast<char *>(malloc(size + 1));
    if (!data)
        return -1;
    *buffer = data;
    size_t got = 0;
    // A short read is continued, for at most ten calls; a call that brings nothing at end of file
    // or on an error ends the loop early.
    for (int calls = 0; calls < kReadCalls && got < static_cast<size_t>(size); ++calls) {
        size_t n = fread(data + got, 1, size - got, fp);
        got += n;
        if (n == 0 && (feof(fp) || ferror(fp)))
            break;
    }
    if (got != static_cast<size_t>(size)) {
        oprintf("read %s (%d vs %d)error : %d:%s\n", name, static_cast<int>(got), static_cast<int>(size), errno,
                strerror(errno));
        return -1;
    }
    data[size] = '\0';
    return 0;
}

// Truncates and writes the target itself, so a failure midway leaves it empty or partial. Mode
// 0644 matters only when the file is created.
int write2File(const char *path, const char *text)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    bool ok = writeAll(fd, text, strlen(text));
    if (close(fd) != 0)
        ok = false;
    return ok ? 0 : -1;
}

int writeFileAtomic(const char *path, const void *data, size_t size, bool doSync)
{
    return writeFileAtomicWithMode(path, data, size, 0644, doSync);
}

int writeFileAtomicWithMode(const char *path, const void *data, size_t size, unsigned mode, bool doSync)
{
    // The temporary sits beside the target because rename cannot cross file systems.
    std::string tmp = std::string(path) + kTemporaryInfix + "XXXXXX";
    int fd = mkostemp(&tmp[0], O_CLOEXEC);
    if (fd < 0) {
        oprintf("open %s fail\n", tmp.c_str());
        return -1;
    }
    bool ok = writeAll(fd, static_cast<const char *>(data), size);
    // Without the flush a power cut after the rename can leave the file
    // empty: the rename may reach the storage before the data.
    if (ok)
        ok = fsync(fd) == 0;
    if (close(fd) != 0)
        ok = false;
    // mkostemp makes the file private (0600) until it is complete.
    if (ok)
        ok = chmod(tmp.c_str(), mode & 07777) == 0;
    // Until the rename succeeds the old file is untouched; any failure before that removes the
    // temporary.
    if (!ok || rename(tmp.c_str(), path) != 0) {
        unlink(tmp.c_str());
        return -1;
    }
    // The fsync above runs regardless of doSync, which adds only this system-wide flush after the
    // rename.
    if (doSync)
        sync();
    return 0;
}

namespace {
// Only whole "." and ".." parts are refused: "a/../b" fails, while "a..b", "a//b" and a trailing
// slash pass. Symbolic links are not resolved.
bool componentsClean(const std::string &path)
{
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        if (part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}
} // namespace

bool isSafeRelativePath(const std::string &path)
{
    return !path.empty() && path[0] != '/' && componentsClean(path);
}

bool isCleanAbsolutePath(const std::string &path)
{
    return !path.empty() && path[0] == '/' && componentsClean(path);
}

bool isSaveTemporaryOf(const char *path, const char *name)
{
    size_t pathLength = strlen(path);
    // For "/a/b.cfg" (8 characters) a match has 8 + 5 + 6 = 19. Checking the length first keeps
    // the offsets below inside name.
    if (strlen(name) != pathLength + kTemporaryInfixLength + kTemporaryRandomLength ||
        strncmp(name, path, pathLength) != 0 || strncmp(name + pathLength, kTemporaryInfix, kTemporaryInfixLength) != 0)
        return false;
    for (const char *c = name + pathLength + kTemporaryInfixLength; *c; ++c)
        if (!isalnum(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

int removeLeftoverTemporaries(const char *path)
{
    return removeLeftoverFilesOf(path, isSaveTemporaryOf);
}

int removeLeftoverFilesOf(const char *path, bool (*isLeftover)(const char *path, const char *name))
{
    std::string whole = path;
    size_t slash = whole.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : whole.substr(0, slash);
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    // Candidates get the same prefix as path, so isLeftover can compare the two as text:
    // "/a/b.cfg" gives "/a/", a bare name gives nothing.
    std::string prefix = slash == std::string::npos ? std::string() : whole.substr(0, slash + 1);
    int removed = 0;
    while (struct dirent *entry = readdir(dir)) {
        std::string candidate = prefix + entry->d_name;
        if (!isLeftover(path, candidate.c_str()))
            continue;
        struct stat st;
        // lstat does not follow links, so a symbolic link with a matching name is left alone, as
        // is a folder.
        if (lstat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (unlink(candidate.c_str()) == 0) {
            oprintf("removed %s, left by an interrupted save\n", candidate.c_str());
            ++removed;
        }
    }
    closedir(dir);
    return removed;
}

// Keeps the newline and counts it towards limit. An overlong line is read to its end but returned
// empty with true, so the next call starts on the following line; false means nothing was read.
bool readLine(FILE *fp, std::string *line, size_t limit)
{
    line->clear();
    char chunk[4096];
    bool any = false, tooLong = false;
    while (fgets(chunk, sizeof chunk, fp)) {
        any = true;
        size_t length = strlen(chunk);
        if (!tooLong) {
            line->append(chunk, length);
            if (line->size() > limit) {
                tooLong = true;
                line->clear();
            }
        }
        if (length > 0 && chunk[length - 1] == '\n')
            break;
    }
    return any;
}
