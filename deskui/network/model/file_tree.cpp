/*
 * Removes, checks and merges folder trees with nftw and rename. The walks use FTW_PHYS, so a link
 * is seen as a link and its target is left alone. moveEntriesInto() works on the top-level entries
 * only, and a failed entry does not stop the others; it turns the final result to -1.
 */
#include "deskui/network/model/file_tree.h"

#include "common/logger.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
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

int moveEntriesInto(const std::string &from, const std::string &to)
{
    int result = 0;
    for (const std::string &name : entriesOf(from)) {
        const std::string source = from + "/" + name, target = to + "/" + name;
        std::string old = to + "/.old-XXXXXX";
        struct stat st;
        bool replacing = lstat(target.c_str(), &st) == 0;
        if (replacing) {
            if (!mkdtemp(&old[0])) {
                result = -1;
                continue;
            }
            // mkdtemp() serves to find an unused name; the folder itself goes, because a plain
            // file cannot be renamed onto a folder.
            rmdir(old.c_str());
            if (rename(target.c_str(), old.c_str()) != 0) {
                oprintf("cannot move %s aside: %s\n", target.c_str(), strerror(errno));
                result = -1;
                continue;
            }
        }
        if (rename(source.c_str(), target.c_str()) != 0) {
            oprintf("cannot move %s into place: %s\n", source.c_str(), strerror(errno));
            // Puts the old entry back under its name.
            if (replacing)
                rename(old.c_str(), target.c_str());
            result = -1;
            continue;
        }
        if (replacing)
            removeTree(old);
    }
    return result;
}
