#include "song_list.h"

#include "music_paths.h"

#include "common/file_helpers.h"
#include "common/logger.h"
#include "common/text_repair.h"

#include <algorithm>
#include <cerrno>
#include <cjson/cJSON.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct SongList {
    // Guards items. No function here holds the locks of two lists at once, so there is no lock
    // order to keep.
    std::mutex lock;
    std::vector<MusicItem> items;
    const char *file; // null for the folder list
    // Set when a file that could not be read could not be put aside either:
    // saving would then replace songs that may still be recovered.
    bool keepFile = false;
};

// The initialisers follow the field order lock, items, file. The null file is what makes
// saveLocked leave the disk alone for this list.
SongList sDirFileList{{}, {}, nullptr};
SongList sRecentFileList{{}, {}, SONG_LIST_RECENT_FILE};
SongList sFavoriteFileList{{}, {}, SONG_LIST_FAVORITE_FILE};
SongList sPlayList{{}, {}, SONG_LIST_PLAYLIST_FILE};

constexpr size_t kPrefixLength = sizeof(SDCARD_PREFIX) - 1;
// The lists have no size limit; a file past this size is worth a log line.
constexpr size_t kLargeListBytes = 8u << 20;
// An SD card answers a read with EIO now and then, and a start among other
// programs may find no descriptor or memory for a moment: those are tried
// again, a little later each time, before the list is taken as unreadable.
constexpr int kReadAttempts = 4;
constexpr useconds_t kReadRetryPauseUs = 100 * 1000;
// Put-aside copies are numbered from 2 after the first; past this many the
// file stays where it is and is not saved over.
constexpr int kAsideCopiesMax = 999;

SongList *listOf(int type)
{
    switch (type) {
    case LIST_DIR:
        return &sDirFileList;
    case LIST_RECENT:
        return &sRecentFileList;
    case LIST_FAVORITE:
        return &sFavoriteFileList;
    case LIST_PLAYLIST:
        return &sPlayList;
    default:
        return nullptr;
    }
}

// Called with the list's lock held. Other programs may read the file at any
// moment, so it is replaced whole.
void saveLocked(SongList &list)
{
    if (!list.file)
        return;
    // The change stays in memory and is only kept off the disk. Nothing resets keepFile, so this
    // lasts until the process ends.
    if (list.keepFile) {
        oprintf("not saving %s over a file that could not be read\n", list.file);
        return;
    }
    std::string text = song_list_to_text(list.items);
    if (writeFileAtomic(list.file, text.data(), text.size(), false) != 0) {
        oprintf("save %s failed\n", list.file);
        return;
    }
    printf("save %s\n", list.file);
    fflush(stdout);
}

// The whole file, whatever its size. -1 with errno set when it cannot be
// opened or read.
int readWholeFile(const char *path, std::string *text)
{
    int fd;
    do
        fd = open(path, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    text->clear();
    char chunk[65536];
    while (true) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n > 0) {
            text->append(chunk, static_cast<size_t>(n));
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    close(fd);
    return 0;
}

bool transientReadError(int error)
{
    return error == EIO || error == EAGAIN || error == ENOMEM || error == ENFILE || error == EMFILE;
}

// Renames without replacing: false with errno EEXIST when to exists.
bool renameNoReplace(const char *from, const char *to)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A kernel or file system without the flag: only this server names
    // these copies, and it does so at its start alone.
    struct stat st;
    if (lstat(to, &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(from, to) == 0;
}

// A list file that cannot be read is kept under another name, so that the
// next save does not replace the songs it may still hold; every such copy
// is kept ("NAME.unreadable", then "NAME.unreadable.2" and on).
void putAside(SongList &list)
{
    const std::string first = std::string(list.file) + ".unreadable";
    for (int copy = 1; copy <= kAsideCopiesMax; ++copy) {
        const std::string aside = copy == 1 ? first : first + "." + std::to_string(copy);
        if (renameNoReplace(list.file, aside.c_str())) {
            oprintf("%s could not be read; kept as %s\n", list.file, aside.c_str());
            return;
        }
        if (errno != EEXIST)
            break;
    }
    oprintf("%s could not be read nor kept aside (%s); it is not saved over\n", list.file, strerror(errno));
    list.keepFile = true;
}

// 0 with the text, or -1 with errno once transient errors persisted.
int readListFile(const char *path, std::string *text)
{
    for (int attempt = 1;; ++attempt) {
        if (readWholeFile(path, text) == 0)
            return 0;
        const int error = errno;
        if (!transientReadError(error) || attempt == kReadAttempts) {
            errno = error;
            return -1;
        }
        oprintf("read %s failed: %s; trying again\n", path, strerror(error));
        usleep(kReadRetryPauseUs * static_cast<useconds_t>(attempt));
    }
}

void loadList(SongList &list)
{
    std::string text;
    if (readListFile(list.file, &text) != 0) {
        if (errno == ENOENT)
            return;
        oprintf("read %s failed: %s\n", list.file, strerror(errno));
        putAside(list);
        return;
    }
    if (text.size() > kLargeListBytes)
        oprintf("%s is large: %zu bytes\n", list.file, text.size());
    // An empty file holds no songs to lose.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        return;
    std::vector<MusicItem> items;
    if (!song_list_parse(text.c_str(), &items)) {
        putAside(list);
        return;
    }
    std::lock_guard<std::mutex> guard(list.lock);
    list.items = std::move(items);
}

// Only the part from the last dot counts, in either case: "B.FLAC" is a song, "a.mp3.txt" is not.
bool isSongFile(const char *name)
{
    static const char *const kExtensions[] = {".mp3", ".wav", ".flac", ".ape", ".dsf"};
    const char *dot = strrchr(name, '.');
    if (!dot)
        return false;
    for (const char *ext : kExtensions)
        if (strcasecmp(dot, ext) == 0)
            return true;
    return false;
}
} // namespace

std::string song_list_to_text(const std::vector<MusicItem> &items)
{
    cJSON *array = cJSON_CreateArray();
    for (const MusicItem &item : items) {
        cJSON *song = cJSON_CreateObject();
        // This must come before the prefix is cut. Otherwise a doubled slash could leave one at
        // the front of the rest, and song_list_parse puts the prefix back only on paths that do
        // not begin with a slash.
        std::string path = song_path_normalised(item.path);
        if (path.compare(0, kPrefixLength, SDCARD_PREFIX) == 0)
            path.erase(0, kPrefixLength);
        cJSON_AddStringToObject(song, "name", item.name.c_str());
        cJSON_AddStringToObject(song, "path", path.c_str());
        cJSON_AddNumberToObject(song, "offset", item.offset);
        cJSON_AddNumberToObject(song, "length", item.length);
        // The array owns the song from here on, so deleting the array frees them all.
        cJSON_AddItemToArray(array, song);
    }
    char *printed = cJSON_Print(array);
    std::string text = printed ? printed : "[]";
    cJSON_free(printed);
    cJSON_Delete(array);
    return text;
}

bool song_list_parse(const char *text, std::vector<MusicItem> *items)
{
    items->clear();
    cJSON *array = cJSON_Parse(text);
    // Broken text gives null, which both cJSON_IsArray and cJSON_Delete accept, so this branch
    // covers it along with valid JSON of another type.
    if (!cJSON_IsArray(array)) {
        cJSON_Delete(array);
        return false;
    }
    int notText = 0;
    cJSON *song;
    cJSON_ArrayForEach(song, array)
    {
        cJSON *name = cJSON_GetObjectItem(song, "name");
        cJSON *path = cJSON_GetObjectItem(song, "path");
        if (!cJSON_IsString(name) || !cJSON_IsString(path))
            continue;
        MusicItem item;
        item.name = name->valuestring;
        item.path = path->valuestring;
        // Every answer holding the song must be valid JSON for the client.
        if (!is_strict_utf8(item.name) || !is_strict_utf8(item.path)) {
            ++notText;
            continue;
        }
        // The reverse of the cut in song_list_to_text: "Music/a.mp3" gets the prefix, while
        // "/tmp/a.mp3" is a full path already and stays.
        if (item.path.empty() || item.path[0] != '/')
            item.path.insert(0, SDCARD_PREFIX);
        item.path = song_path_normalised(item.path);
        cJSON *offset = cJSON_GetObjectItem(song, "offset");
        cJSON *length = cJSON_GetObjectItem(song, "length");
        // A missing or non-numeric value becomes 0. cJSON limits valueint to the range of int, so
        // a huge number in the file does not overflow.
        item.offset = cJSON_IsNumber(offset) ? offset->valueint : 0;
        item.length = cJSON_IsNumber(length) ? length->valueint : 0;
        items->push_back(std::move(item));
    }
    cJSON_Delete(array);
    if (notText > 0)
        oprintf("%d songs skipped: name or path not UTF-8\n", notText);
    return true;
}

// Broken text and an empty array both give an empty list here; a caller that must tell them apart
// needs song_list_parse.
std::vector<MusicItem> song_list_from_text(const char *text)
{
    std::vector<MusicItem> items;
    song_list_parse(text, &items);
    return items;
}

// Drops a slash only when the last character kept is one too: "//a///b/" becomes "/a/b/". A
// closing slash stays, and "." and ".." are not resolved.
std::string song_path_normalised(const std::string &path)
{
    std::string normal;
    normal.reserve(path.size());
    for (char c : path)
        if (c != '/' || normal.empty() || normal.back() != '/')
            normal += c;
    return normal;
}

// The clean-up takes no lock, so this must not overlap with a save by another thread.
void song_list_load_all()
{
    // A kill or power cut during a save leaves its temporary file behind.
    for (const SongList *list : {&sFavoriteFileList, &sRecentFileList, &sPlayList})
        removeLeftoverTemporaries(list->file);
    loadList(sFavoriteFileList);
    loadList(sRecentFileList);
    loadList(sPlayList);
}

// The copy lets a caller walk the songs while other threads change the list. An unknown type,
// LIST_NONE included, gives an empty one.
std::vector<MusicItem> song_list_copy(int type)
{
    SongList *list = listOf(type);
    if (!list)
        return {};
    std::lock_guard<std::mutex> guard(list->lock);
    return list->items;
}

// *item is written only on a match, so after -1 it still holds what the caller put there.
int song_list_find(int type, const std::string &path, MusicItem *item)
{
    SongList *list = listOf(type);
    if (!list)
        return -1;
    std::string wanted = song_path_normalised(path);
    std::lock_guard<std::mutex> guard(list->lock);
    for (const MusicItem &song : list->items) {
        if (song.path == wanted) {
            *item = song;
            return 0;
        }
    }
    return -1;
}

int song_list_read_dir(const char *folder)
{
    // Held for the whole scan, so other threads see the finished list and not a partly read
    // folder. Clearing before opendir is what leaves the list empty when the folder cannot be
    // opened.
    std::lock_guard<std::mutex> guard(sDirFileList.lock);
    sDirFileList.items.clear();
    DIR *dir = opendir(folder);
    if (!dir)
        return -1;
    // "/music" and "/music/" both end up as "/music/", so that joining a file name yields exactly
    // one slash.
    std::string base = song_path_normalised(folder);
    if (base.empty() || base.back() != '/')
        base += '/';
    std::vector<MusicItem> songs;
    while (struct dirent *entry = readdir(dir)) {
        if (!isSongFile(entry->d_name))
            continue;
        if (!is_strict_utf8(entry->d_name)) {
            oprintf("skipping %s%s: its name is not UTF-8\n", base.c_str(), entry->d_name);
            continue;
        }
        std::string path = base + entry->d_name;
        struct stat st;
        // stat follows links, so a link to a regular file is listed, while a folder named "x.mp3"
        // or a dangling link is left out.
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        oprintf("%s\n", path.c_str());
        MusicItem item;
        item.name = entry->d_name;
        item.path = std::move(path);
        item.offset = 0;
        // The file size in bytes, reduced to its low 32 bits and held as an int: 5000000 stays
        // 5000000, and 3 GiB is held as -1073741824.
        item.length = static_cast<int>(static_cast<uint32_t>(st.st_size));
        songs.push_back(std::move(item));
    }
    closedir(dir);
    // Byte order, the way the list has always been sorted; sorting once keeps
    // a large folder from costing a scan per song.
    std::sort(songs.begin(), songs.end(),
              [](const MusicItem &a, const MusicItem &b) { return strcmp(a.name.c_str(), b.name.c_str()) < 0; });
    sDirFileList.items = std::move(songs);
    return static_cast<int>(sDirFileList.items.size());
}

int song_list_add(int type, const MusicItem &song)
{
    SongList *list = listOf(type);
    if (!list)
        return 0;
    MusicItem item = song;
    item.path = song_path_normalised(item.path);
    // The search and the insert share one hold of the lock, so two requests at once cannot both
    // add the song. A song already present keeps its place, unlike in add_to_recent_list.
    std::lock_guard<std::mutex> guard(list->lock);
    for (const MusicItem &song : list->items)
        if (song.path == item.path)
            return 0;
    list->items.insert(list->items.begin(), item);
    saveLocked(*list);
    return 1;
}

// With A, B, C in the list, playing C gives C, A, B. The old entry is replaced and not just moved,
// so a new name, offset or length takes effect, and the file is rewritten each time.
void add_to_recent_list(const MusicItem &song)
{
    MusicItem item = song;
    item.path = song_path_normalised(item.path);
    std::lock_guard<std::mutex> guard(sRecentFileList.lock);
    std::vector<MusicItem> &items = sRecentFileList.items;
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it->path == item.path) {
            // Erasing invalidates the iterator, so the loop has to end here.
            items.erase(it);
            break;
        }
    }
    items.insert(items.begin(), item);
    saveLocked(sRecentFileList);
}

int song_list_remove(int type, const std::string &path)
{
    SongList *list = listOf(type);
    if (!list)
        return -1;
    std::string wanted = song_path_normalised(path);
    std::lock_guard<std::mutex> guard(list->lock);
    for (auto it = list->items.begin(); it != list->items.end(); ++it) {
        if (it->path == wanted) {
            // The iterator is invalid after this, hence the return without going on. For the
            // folder list the save does nothing.
            list->items.erase(it);
            saveLocked(*list);
            return 0;
        }
    }
    return -1;
}

void song_list_clear(int type)
{
    SongList *list = listOf(type);
    if (!list)
        return;
    std::lock_guard<std::mutex> guard(list->lock);
    list->items.clear();
    // No empty array is written, because loadList takes a missing file as an empty list.
    if (list->file)
        unlink(list->file);
}
