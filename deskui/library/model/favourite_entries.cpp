/*
 * Turns lines of JSON into FavouriteEntry values and back. A list is read with readFavourites, put
 * in display order by sortFavourites and stored by rewriteFavourites, which numbers the entries by
 * position, so sorting has to come first. Adding one entry takes another path: appendFavourite
 * reads the open file for the next number and writes a single line at its end. No list is kept
 * between calls; the file holds the state.
 */
#include "deskui/library/model/favourite_entries.h"

#include "common/file_helpers.h"
#include "common/localized_json.h"
#include "common/logger.h"

#include <algorithm>
#include <cerrno>
#include <cjson/cJSON.h>
#include <climits>
#include <cstring>
#include <unistd.h>

// Label, picture and order are left out, so an entry still matches after its order was renumbered.
bool sameFavourite(const FavouriteEntry &a, const FavouriteEntry &b)
{
    return a.type == b.type && a.launch == b.launch && a.rompath == b.rompath;
}

namespace {
// Leaves *out as it was when the member is missing or not a string, so the caller's default
// survives.
bool stringMember(const cJSON *object, const char *name, std::string *out)
{
    const cJSON *item = jsonGetItem(object, name);
    if (!cJSON_IsString(item))
        return false;
    *out = item->valuestring;
    return true;
}

// The line of the entry, members in the given order, with its line feed.
std::string lineOf(const FavouriteEntry &entry, bool typeFirst, bool withOrder, int order)
{
    cJSON *object = cJSON_CreateObject();
    cJSON_AddStringToObject(object, "label", entry.label.c_str());
    cJSON_AddStringToObject(object, "launch", entry.launch.c_str());
    // An appended line has type before the ROM paths, a rewritten one has it after sublabel.
    if (typeFirst)
        cJSON_AddNumberToObject(object, "type", entry.type);
    if (entry.isGame) {
        cJSON_AddStringToObject(object, "rompath", entry.rompath.c_str());
        cJSON_AddStringToObject(object, "imgpath", entry.imgpath.c_str());
    }
    if (entry.hasSublabel)
        cJSON_AddStringToObject(object, "sublabel", entry.sublabel.c_str());
    if (!typeFirst)
        cJSON_AddNumberToObject(object, "type", entry.type);
    if (withOrder)
        cJSON_AddNumberToObject(object, "order", order);
    char *text = cJSON_PrintUnformatted(object);
    cJSON_Delete(object);
    // Printing can fail and give null; the empty result gets no line feed, which lets
    // appendFavourite tell it from a real line.
    std::string line = text ? text : "";
    cJSON_free(text);
    return line.empty() ? line : line + "\n";
}
} // namespace

bool parseFavouriteLine(const char *line, FavouriteEntry *entry)
{
    cJSON *object = cJSON_Parse(line);
    if (!object)
        return false;
    // Filled apart from *entry, so a refused line leaves the caller's entry untouched.
    FavouriteEntry parsed;
    bool usable = stringMember(object, "label", &parsed.label) && stringMember(object, "launch", &parsed.launch);
    if (usable) {
        const cJSON *type = jsonGetItem(object, "type");
        parsed.type = cJSON_IsNumber(type) ? type->valueint : 0;
        bool hasRom = stringMember(object, "rompath", &parsed.rompath);
        bool hasImg = stringMember(object, "imgpath", &parsed.imgpath);
        // One of the two paths is enough to make a game; the other stays empty and is written back
        // as an empty string.
        parsed.isGame = hasRom || hasImg;
        parsed.hasSublabel = stringMember(object, "sublabel", &parsed.sublabel);
        const cJSON *order = jsonGetItem(object, "order");
        parsed.hasOrder = cJSON_IsNumber(order);
        parsed.order = parsed.hasOrder ? order->valueint : 0;
        *entry = std::move(parsed);
    }
    cJSON_Delete(object);
    return usable;
}

std::vector<FavouriteEntry> readFavourites(FILE *fp)
{
    std::vector<FavouriteEntry> entries;
    if (!fp)
        return entries;
    rewind(fp);
    std::string line;
    while (readLine(fp, &line, kFavouriteLineMax)) {
        FavouriteEntry entry;
        if (parseFavouriteLine(line.c_str(), &entry))
            entries.push_back(std::move(entry));
    }
    return entries;
}

int nextFavouriteOrder(FILE *fp)
{
    // Counted and compared as doubles: an edited "order" of 1e10 or
    // 2147483647 must not overflow the next one, which stays an int.
    double parsed = 0;
    double largest = 0;
    if (fp) {
        rewind(fp);
        std::string line;
        while (readLine(fp, &line, kFavouriteLineMax)) {
            cJSON *object = cJSON_Parse(line.c_str());
            if (!object)
                continue;
            ++parsed;
            const cJSON *order = jsonGetItem(object, "order");
            if (cJSON_IsNumber(order))
                largest = std::max(largest, order->valuedouble);
            cJSON_Delete(object);
        }
    }
    // Three parsed lines with a largest order of 7 give 8; five lines without orders give 6.
    const double next = 1 + std::max(parsed, largest);
    return next >= INT_MAX ? INT_MAX : static_cast<int>(next);
}

std::string favouriteAddLine(const FavouriteEntry &entry, bool withOrder, int order)
{
    return lineOf(entry, true, withOrder, order);
}

int appendFavourite(const FavouriteEntry &entry, const char *path)
{
    // Mode a+ lets the orders be read from the start while writes still land at the end.
    FILE *fp = fopen(path, "a+e");
    if (!fp) {
        oprintf("open %s fail: %s\n", path, strerror(errno));
        return -1;
    }
    const std::string line = favouriteAddLine(entry, entry.isGame, entry.isGame ? nextFavouriteOrder(fp) : 0);
    bool written = !line.empty() && fputs(line.c_str(), fp) >= 0;
    // fclose stands first in the test so that the file is closed even after a failed write; it
    // also reports errors met while flushing the buffer.
    written = fclose(fp) == 0 && written;
    sync();
    return written ? 0 : -1;
}

bool customSort(const OrderData &a, const OrderData &b)
{
    if (a.order != b.order)
        return a.order > b.order;
    // Indexes differ, so this settles every tie and std::sort, which is not stable, still keeps
    // the file's order.
    return a.index < b.index;
}

void sortFavourites(std::vector<FavouriteEntry> &entries)
{
    std::vector<OrderData> keys;
    keys.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        keys.push_back({entries[i].hasOrder ? entries[i].order : 0, static_cast<int>(i)});
    // Entries with the orders none, 5, 5 and -1 come out as the indexes 1, 2, 0, 3.
    std::sort(keys.begin(), keys.end(), customSort);
    std::vector<FavouriteEntry> sorted;
    sorted.reserve(entries.size());
    for (const OrderData &key : keys)
        sorted.push_back(std::move(entries[key.index]));
    entries = std::move(sorted);
}

std::string favouritesFileText(const std::vector<FavouriteEntry> &entries)
{
    std::string text;
    const int count = static_cast<int>(entries.size());
    // Three entries get 2, 1 and 0, so sorting them again gives the same list, and the next game
    // added gets 4.
    for (int i = 0; i < count; ++i)
        text += lineOf(entries[i], false, true, count - 1 - i);
    return text;
}

int rewriteFavourites(const std::vector<FavouriteEntry> &entries, const char *path)
{
    const std::string text = favouritesFileText(entries);
    // Written beside the file and renamed over it: a copy through /tmp could
    // not be renamed onto the card, and a cut copy must never replace it.
    if (writeFileAtomic(path, text.data(), text.size(), true) != 0) {
        oprintf("rewrite %s fail\n", path);
        return -1;
    }
    return 0;
}

int clearFavourites(const char *path)
{
    // A file that is already missing makes unlink fail too, and so gives -1.
    if (unlink(path) != 0) {
        oprintf("remove %s fail: %s\n", path, strerror(errno));
        return -1;
    }
    sync();
    return 0;
}
