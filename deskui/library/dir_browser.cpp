/*
 * Reads folders into sorted listings and keeps them in a cache while the user walks up and down
 * the tree. Entering a folder pushes its path on a stack and leaving pops it; both then take the
 * listing from the cache or read it from disk. The cache owns the entries, so a returned listing
 * is only valid until it is evicted or LoadDir starts afresh. The listing used last sits at the
 * front and survives eviction.
 */
#include "deskui/library/dir_browser.h"
#include "deskui/library/file_action.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/library/model/file_types.h"

#include "common/logger.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace {
bool beginsNoCase(const char *text, const char *prefix)
{
    return strncasecmp(text, prefix, strlen(prefix)) == 0;
}

// An item without a file action gives 0, which fileEntryFollows takes as no type.
int entryType(TextMenuItem *item)
{
    auto *action = dynamic_cast<FileAction *>(item->theaction);
    return action ? action->type : 0;
}

TextMenuItem *makeEntry(const char *name, const std::string &path, int type)
{
    return new TextMenuItem(name, nullptr, new FileAction(path, type), true);
}

size_t cachedEntries(const std::list<MenuCache> &cache)
{
    size_t total = 0;
    for (const MenuCache &listing : cache)
        total += listing.items.size();
    return total;
}

void deleteListing(MenuCache &listing)
{
    for (TextMenuItem *item : listing.items)
        delete item;
    listing.items.clear();
}
} // namespace

bool file_filter(const char *name, const char *path)
{
    if (getFileType(name) >= 0)
        return true;
    const char *ext = strrchr(name, '.');
    if (ext) {
        for (const auto &emu : gEmuList) {
            for (const std::string &accepted : emu->extlist) {
                // Only the length of the accepted extension is compared, without regard to case,
                // so "gb" also lets ".gba" through.
                if (!accepted.empty() && strncasecmp(ext + 1, accepted.c_str(), accepted.size()) == 0)
                    return true;
            }
        }
        if (beginsNoCase(name, "orvani_") && beginsNoCase(ext, ".img"))
            return true;
    }
    if (strncmp(name, "COPYING", 7) == 0 || beginsNoCase(name, "LICENSE"))
        return true;
    return path && strstr(path, "/usr/share/zoneinfo") != nullptr;
}

bool fileEntryFollows(TextMenuItem *a, TextMenuItem *b)
{
    const int ta = entryType(a), tb = entryType(b);
    // Types decide only when both are known and differ; then the file follows the folder. Equal
    // entries do not follow each other, which the sort in loaddir relies on.
    if (ta && tb && ta != tb)
        return ta == kFileEntryFile; // folders (102) come first
    return a->mLabel > b->mLabel;
}

void additemsorted(FileListing &items, TextMenuItem *item)
{
    auto place = std::find_if(items.begin(), items.end(), [item](TextMenuItem *listed) {
        return !fileEntryFollows(item, listed);
    });
    items.insert(place, item);
}

std::string joinPath(const std::string &folder, const char *name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

int loaddir(FileListing &items, const char *path, const FileFilter &filter, bool withParent)
{
    DIR *dir = opendir(path);
    if (!dir) {
        oprintf("loaddir %s %d\n", path, 0);
        return 0;
    }
    FileListing found;
    struct dirent *entry;
    // The limit is tested before the next entry is read and counts listed entries only. A larger
    // folder gives the first 20,000 in reading order, which are sorted afterwards.
    while (found.size() < static_cast<size_t>(kListingMax) && (entry = readdir(dir)) != nullptr) {
        const char *name = entry->d_name;
        const std::string full = joinPath(path, name);
        struct stat st;
        // stat follows links, so a link to a folder is listed as a folder, and a link that leads
        // nowhere is skipped.
        if (stat(full.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            bool listed = name[0] && (name[0] != '.' || (withParent && strncmp(name, "..", 2) == 0));
            if (listed)
                found.push_back(makeEntry(name, full, kFileEntryFolder));
        } else if (S_ISREG(st.st_mode) && filter && filter(name, full.c_str())) {
            found.push_back(makeEntry(name, full, kFileEntryFile));
        }
    }
    closedir(dir);
    // Inserting each entry in turn before the first it does not follow
    // puts a later one before an equal earlier one: a stable sort of the
    // reversed reading order gives the same list without the quadratic
    // insertions a 20,000-entry folder would cost.
    std::reverse(found.begin(), found.end());
    // The arguments are swapped because the sort asks whether a comes before b, which is the same
    // as b following a.
    std::stable_sort(found.begin(), found.end(),
                     [](TextMenuItem *a, TextMenuItem *b) { return fileEntryFollows(b, a); });
    // Entries already in items stay in front and are not sorted in with the new ones.
    items.insert(items.end(), found.begin(), found.end());
    oprintf("loaddir %s %d\n", path, static_cast<int>(found.size()));
    return static_cast<int>(found.size());
}

FileListing *DirBrowser::listFresh(const std::string &path, bool withParent)
{
    MenuCache listing{path, {}};
    loaddir(listing.items, path.c_str(), filter, withParent);
    ++foldersRead;
    // A folder that could not be opened is cached too, as an empty listing, and is not read again
    // while that stays cached.
    cache.push_front(std::move(listing));
    return &cache.front().items;
}

FileListing *DirBrowser::LoadDir(const std::string &path)
{
    // Deletes the entries of all earlier listings, so pointers to them must not be used after this
    // call.
    freeCache();
    stack.clear();
    stack.push_back(path);
    return listFresh(path, false);
}

FileListing *DirBrowser::getMenu(const std::string &path)
{
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->path == path) {
            // splice moves the list node without copying it, so pointers to the listing stay
            // valid.
            cache.splice(cache.begin(), cache, it);
            oprintf("found menu for %s\n", path.c_str());
            return &cache.front().items;
        }
    }
    return nullptr;
}

FileListing *DirBrowser::ParentDir()
{
    if (stack.size() >= 2)
        stack.pop_back();
    if (stack.empty())
        return nullptr;
    const std::string &top = stack.back();
    FileListing *listing = getMenu(top);
    if (!listing) {
        // Space is made before the new listing is added, so the one shown until now, at the front,
        // is kept.
        clearSpace();
        // Only a folder below the root gets the ".." entry, as in LoadDir and ChildDir.
        listing = listFresh(top, stack.size() >= 2);
    }
    oprintf("parentdir %s return %p\n", top.c_str(), static_cast<void *>(listing));
    return listing;
}

FileListing *DirBrowser::ChildDir(const std::string &path)
{
    stack.push_back(path);
    FileListing *listing = getMenu(path);
    if (!listing) {
        clearSpace();
        listing = listFresh(path, true);
    }
    oprintf("childdir %s return %p\n", path.c_str(), static_cast<void *>(listing));
    return listing;
}

void DirBrowser::clearSpace()
{
    size_t total = cachedEntries(cache);
    // With 5,000, 18,000 and 20,000 entries from front to back, the total of 43,000 is too high;
    // dropping the last listing leaves 23,000.
    while (cache.size() > 1 && total > kCachedEntriesMax) {
        total -= cache.back().items.size();
        deleteListing(cache.back());
        cache.pop_back();
    }
}

void DirBrowser::freeCache()
{
    for (MenuCache &listing : cache)
        deleteListing(listing);
    cache.clear();
}
