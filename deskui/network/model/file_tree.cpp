#include "deskui/network/model/file_tree.h"

#include "common/logger.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {
int removeOne(const char *path, const struct stat *, int, struct FTW *)
{
    if (remove(path) != 0 && errno != ENOENT) {
        oprintf("cannot remove %s: %s\n", path, strerror(errno));
        return -1;
    }
    return 0;
}

int refuseLinks(const char *, const struct stat *st, int kind, struct FTW *)
{
    // These kinds are tested first because st is not filled in for FTW_NS. A non-zero return ends
    // the walk.
    if (kind == FTW_SL || kind == FTW_SLN || kind == FTW_NS || kind == FTW_DNR)
        return 1;
    return S_ISREG(st->st_mode) || S_ISDIR(st->st_mode) ? 0 : 1;
}

// nftw's callback has no context; the tree walks run on one thread each,
// so the sum is kept per thread.
thread_local uint64_t tBytes = 0;
int addFileBytes(const char *, const struct stat *st, int kind, struct FTW *)
{
    if (kind == FTW_F && S_ISREG(st->st_mode))
        tBytes += static_cast<uint64_t>(st->st_size);
    return 0;
}

std::vector<std::string> entriesOf(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *dir = opendir(folder.c_str())) {
        while (struct dirent *entry = readdir(dir)) {
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        }
        closedir(dir);
    }
    return names;
}

bool isRealFolder(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool startsWith(const std::string &text, const char *prefix)
{
    return text.compare(0, strlen(prefix), prefix) == 0;
}
} // namespace

int removeTree(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? 0 : -1;
    // FTW_DEPTH visits a folder after its contents, since remove() needs it empty.
    return nftw(path.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS) == 0 ? 0 : -1;
}

bool treeHoldsLinks(const std::string &path)
{
    // A walk that fails, as for a missing path, gives -1 and so also counts as true.
    return nftw(path.c_str(), refuseLinks, 16, FTW_PHYS) != 0;
}

uint64_t treeFileBytes(const std::string &path)
{
    tBytes = 0;
    nftw(path.c_str(), addFileBytes, 16, FTW_PHYS);
    return tBytes;
}

uint64_t freeBytesAt(const std::string &path)
{
    struct statvfs st;
    if (statvfs(path.c_str(), &st) != 0)
        return 0;
    return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
}

bool holdsOnlyFolder(const std::string &folder, const std::string &name)
{
    std::vector<std::string> names = entriesOf(folder);
    return names.size() == 1 && names[0] == name && isRealFolder(folder + "/" + name);
}

int replaceFolder(const std::string &from, const std::string &to)
{
    const size_t slash = to.find_last_of('/');
    const std::string parent = slash == std::string::npos ? "." : to.substr(0, slash);
    const std::string name = slash == std::string::npos ? to : to.substr(slash + 1);
    std::string aside;
    struct stat st;
    if (lstat(to.c_str(), &st) == 0) {
        aside = parent + "/" REPLACED_FOLDER_PREFIX "XXXXXX";
        if (!mkdtemp(&aside[0])) {
            oprintf("cannot make a folder beside %s: %s\n", to.c_str(), strerror(errno));
            return -1;
        }
        if (rename(to.c_str(), (aside + "/" + name).c_str()) != 0) {
            oprintf("cannot move %s aside: %s\n", to.c_str(), strerror(errno));
            rmdir(aside.c_str());
            return -1;
        }
    }
    if (rename(from.c_str(), to.c_str()) != 0) {
        oprintf("cannot move %s into place: %s\n", from.c_str(), strerror(errno));
        if (!aside.empty() && rename((aside + "/" + name).c_str(), to.c_str()) == 0)
            rmdir(aside.c_str());
        return -1;
    }
    if (!aside.empty())
        removeTree(aside);
    return 0;
}

int recoverInterruptedInstalls(const std::string &folder)
{
    int restored = 0;
    for (const std::string &leftover : entriesOf(folder)) {
        const std::string path = folder + "/" + leftover;
        if (!isRealFolder(path))
            continue;
        if (startsWith(leftover, REPLACED_FOLDER_PREFIX)) {
            for (const std::string &name : entriesOf(path)) {
                struct stat st;
                const std::string target = folder + "/" + name;
                if (lstat(target.c_str(), &st) != 0 && errno == ENOENT &&
                    rename((path + "/" + name).c_str(), target.c_str()) == 0) {
                    oprintf("%s put back: its install was interrupted\n", target.c_str());
                    ++restored;
                }
            }
        } else if (!startsWith(leftover, UNPACK_FOLDER_PREFIX)) {
            continue;
        }
        oprintf("removing %s, left by an interrupted install\n", path.c_str());
        removeTree(path);
    }
    return restored;
}
