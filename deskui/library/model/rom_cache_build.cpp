#include "deskui/library/model/rom_cache_build.h"

#include "common/logger.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace {

std::string buildPath(const std::string &path)
{
    return path + "-build";
}

bool flushFile(const std::string &path, int flags)
{
    const int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = fsync(fd) == 0;
    close(fd);
    return flushed;
}

std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

sqlite3 *openRomCacheBuild(const std::string &path)
{
    const std::string file = buildPath(path);
    unlink(file.c_str());
    sqlite3 *db = nullptr;
    // One thread builds on this connection alone: no locking per call.
    const int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        oprintf("open db %s fail: %s\n", file.c_str(), sqlite3_errstr(rc));
        sqlite3_close(db);
        unlink(file.c_str());
        return nullptr;
    }
    // The journal stays in memory so that a failed statement can still be
    // undone; the file itself is thrown away if the build does not end.
    // Sorting the page index's keys is the largest single part of a large
    // build: keys beyond the cache's size are cut into runs that helper
    // threads of the library sort side by side before they are merged. The
    // runs go to the library's temporary files: kept in memory, they are
    // read back far slower.
    sqlite3_exec(db, "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;"
                 "PRAGMA threads=3",
                 nullptr, nullptr, nullptr);
    return db;
}

bool installRomCacheBuild(sqlite3 *build, const std::string &path)
{
    const std::string file = buildPath(path);
    // Every build gets a mark of its own in the file's header, so that what
    // is kept in memory of an older file of the same name and shape is
    // never taken for this one (search_hits_cache.cpp compares headers).
    std::random_device random;
    const unsigned mark = (random() & 0x7fffffffu) | 1u;
    sqlite3_exec(build, ("PRAGMA user_version=" + std::to_string(mark)).c_str(), nullptr, nullptr, nullptr);
    const int closed = sqlite3_close(build);
    if (closed != SQLITE_OK)
        sqlite3_close_v2(build); // closes once its last statement goes
    bool ok = closed == SQLITE_OK && flushFile(file, O_RDONLY);
    // A journal of the old file must not be played back into the new one.
    if (ok)
        unlink((path + "-journal").c_str());
    if (ok && rename(file.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        oprintf("install db %s fail: %s\n", path.c_str(), closed != SQLITE_OK ? sqlite3_errstr(closed) : strerror(errno));
        unlink(file.c_str());
        return false;
    }
    flushFile(folderOf(path), O_RDONLY | O_DIRECTORY);
    return true;
}
