/*
 * Finds cache databases by the ending of their file names and unlinks them without opening them.
 * removeRomCacheFiles lists one folder for one format, while removeAllDBFiles goes through all
 * formats for both emulator lists and keeps each folder's listing in a map, so a folder is read
 * once however many formats or emulators ask for it. On a card of the other platform,
 * removeAllDBFiles clears that platform's database folder and leaves the emulator folders alone.
 * Both of its paths call sync() before returning.
 */
#include "deskui/library/model/rom_cache_files.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/sdcard_layout.h"

#include "common/logger.h"

#include <cstring>
#include <dirent.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kOldestFormat = 0;
// Must not fall below kRomCacheFormat, or the files now in use would not be recognised. It also
// sizes the per-format lists in cacheFilesOf.
constexpr int kNewestFormat = 7;

// "_cache.db" for format 0, "_cache<n>.db" for the others.
std::string formatEnding(int format)
{
    return format == 0 ? std::string("_cache.db") : "_cache" + std::to_string(format) + ".db";
}

bool endsWith(const char *name, const std::string &ending)
{
    // The length is tested first so that the comparison cannot start before the name: "a.db" has 4
    // characters, "_cache.db" has 9.
    size_t length = strlen(name);
    return length >= ending.size() && memcmp(name + length - ending.size(), ending.data(), ending.size()) == 0;
}

// The format of a cache file name, or -1.
int formatOf(const char *name)
{
    if (name[0] == '.')
        return -1;
    // At most one ending fits a name, so the order of the tries does not matter: "GBA_cache7.db"
    // gives 7 and not 0, because it does not end with "_cache.db".
    for (int format = kOldestFormat; format <= kNewestFormat; ++format)
        if (endsWith(name, formatEnding(format)))
            return format;
    return -1;
}

// The cache files of a folder by format, from one listing of it: a ROM folder
// may hold tens of thousands of files.
std::vector<std::string> *cacheFilesOf(std::map<std::string, std::vector<std::vector<std::string>>> &listings,
                                       const std::string &folder, int format)
{
    auto found = listings.find(folder);
    if (found == listings.end()) {
        // A folder that cannot be opened is kept as empty lists too, so it is not tried again for
        // the next format.
        std::vector<std::vector<std::string>> byFormat(kNewestFormat + 1);
        if (DIR *dir = opendir(folder.c_str())) {
            while (struct dirent *entry = readdir(dir)) {
                int of = formatOf(entry->d_name);
                if (of >= 0)
                    byFormat[of].push_back(folder + "/" + entry->d_name);
            }
            closedir(dir);
        }
        found = listings.emplace(folder, std::move(byFormat)).first;
    }
    // The pointer stays valid while other folders are added, since a std::map does not move its
    // elements.
    return &found->second[format];
}

void removeOtherPlatformDbs()
{
    DIR *dir = opendir(OTHER_PLATFORM_DB_FOLDER);
    if (!dir)
        return;
    while (struct dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::string path = std::string(OTHER_PLATFORM_DB_FOLDER "/") + entry->d_name;
        // lstat describes a link itself, so a link to a folder is unlinked like a file and its
        // target stays.
        struct stat st;
        // Only files: the folder is the other system's, its sub-folders are
        // not ours to take apart.
        if (lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            unlink(path.c_str());
    }
    closedir(dir);
}

} // namespace

int removeRomCacheFiles(const std::string &folder, int format)
{
    int removed = 0;
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    const std::string ending = formatEnding(format);
    while (struct dirent *entry = readdir(dir)) {
        if (entry->d_name[0] != '.' && endsWith(entry->d_name, ending)) {
            std::string path = folder + "/" + entry->d_name;
            // Only successful deletions are counted, so the result can be lower than the number of
            // matching files.
            if (unlink(path.c_str()) == 0)
                ++removed;
        }
    }
    closedir(dir);
    return removed;
}

int removeAllDBFiles()
{
    oprintf("removeAllDBFiles\n");
    if (sdcardOfOtherPlatform()) {
        removeOtherPlatformDbs();
        sync();
        return 1;
    }
    std::map<std::string, std::vector<std::vector<std::string>>> listings;
    for (int format = kOldestFormat; format <= kNewestFormat; ++format) {
        for (EmuList *list : {&gEmuList, &gBestEmuList}) {
            for (auto &emu : *list) {
                const std::string ending = formatEnding(format);
                oprintf("removedbfiles %s\n", (emu->rompath + "/*" + ending).c_str());
                std::vector<std::string> *files = cacheFilesOf(listings, emu->rompath, format);
                for (const std::string &file : *files)
                    unlink(file.c_str());
                // Emptied so that another emulator with the same rompath, in either list, does not
                // unlink the same files again.
                files->clear();
            }
        }
    }
    sync();
    return 1;
}
