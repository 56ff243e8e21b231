#pragma once
// The folders and recognised files under a root folder, one listing per
// folder, with the stack of opened folders and a cache of listings so that
// going back and entering a folder again does not read it again.
#include "deskui/shell/text_menu_item.h"

#include <functional>
#include <list>
#include <string>
#include <vector>

constexpr int kFileEntryFile = 101;
constexpr int kFileEntryFolder = 102;
constexpr int kListingMax = 20000;       // entries of one listing
constexpr size_t kCachedEntriesMax = 40000; // entries of all cached listings

using FileFilter = std::function<bool(const char *name, const char *path)>;
using FileListing = std::vector<TextMenuItem *>;

// Whether a regular file is listed: a console type, an extension some
// emulator accepts, a firmware image, a licence text, or any file of the
// zone information tree.
bool file_filter(const char *name, const char *path);

// True when entry a goes after entry b: folders first, then labels byte by
// byte; entries without a file action compare by label alone.
bool fileEntryFollows(TextMenuItem *a, TextMenuItem *b);
// Inserts the entry before the first listed entry it does not follow.
void additemsorted(FileListing &items, TextMenuItem *item);
// Lists one folder into items (at most kListingMax entries), sorted; with
// withParent the ".." entry and names beginning ".." are listed too.
// Returns the number of entries; a folder that cannot be opened gives 0.
int loaddir(FileListing &items, const char *path, const FileFilter &filter, bool withParent);
// The full path of name in folder, without a doubled "/".
std::string joinPath(const std::string &folder, const char *name);

struct MenuCache {
    std::string path;
    FileListing items; // owned
};

class DirBrowser {
public:
    explicit DirBrowser(FileFilter filter) : filter(std::move(filter)) {}
    ~DirBrowser() { freeCache(); }
    DirBrowser(const DirBrowser &) = delete;
    DirBrowser &operator=(const DirBrowser &) = delete;

    // Starts afresh at path (no ".." entry).
    FileListing *LoadDir(const std::string &path);
    // The cached listing of path, moved to the front; null when none.
    FileListing *getMenu(const std::string &path);
    // Leaves the current folder (unless it is the root) and returns the
    // listing of the folder now on top.
    FileListing *ParentDir();
    // Enters path and returns its listing.
    FileListing *ChildDir(const std::string &path);
    // Drops the least recently used listings while more than one is cached
    // and all together hold more than kCachedEntriesMax entries.
    void clearSpace();
    void freeCache();

    std::vector<std::string> stack;
    std::list<MenuCache> cache; // most recently used first
    FileFilter filter;
    // Folders read from disk so far (tests: a cached listing reads none).
    int foldersRead = 0;

private:
    FileListing *listFresh(const std::string &path, bool withParent);
};
