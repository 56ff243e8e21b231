/*
 * Turns the JSON files of a cache folder into one DB_STORE_SERVER record. storeParseFolder reads
 * index.json first, which fills the category records, then uses each category's package member to
 * name a second file, whose contents overwrite that category's members and add its items. Text
 * goes into fixed-width arrays of a record zeroed beforehand, so a member that is absent or of the
 * wrong type keeps what was there. Counts from the files are capped by the number of list elements
 * really copied.
 */
#include "deskui/network/model/store_index.h"

#include "common/localized_json.h"
#include "common/logger.h"

#include <cjson/cJSON.h>
#include <cstdio>
#include <cstring>

namespace {
// The index files are small; a larger one is refused rather than read whole.
constexpr size_t kIndexFileMax = 65535;

// N is deduced from the destination array, so the bound is that member's own width and cannot
// drift from the record's layout.
template <size_t N> void copyText(char (&to)[N], const cJSON *object, const char *name)
{
    const cJSON *item = jsonGetItem(object, name);
    if (!cJSON_IsString(item))
        return;
    // A longer text is cut to N - 1 bytes and still terminated: a 40-byte name put into
    // package[32] keeps its first 31 bytes.
    snprintf(to, N, "%s", item->valuestring);
}

int countOf(const cJSON *object)
{
    const cJSON *count = jsonGetItem(object, "count");
    if (!cJSON_IsNumber(count) || count->valuedouble < 0)
        return 0;
    // The clamp comes before the cast because converting a double beyond int's range is undefined.
    // A count of 2.9 gives 2 and 5e9 gives 1000000, which the callers then lower to what they
    // filled.
    return count->valuedouble > 1e6 ? 1000000 : static_cast<int>(count->valuedouble);
}

uint32_t sizeOf(const cJSON *object)
{
    const cJSON *size = jsonGetItem(object, "size");
    // The negated >= turns away a NaN as well as negative sizes, which a plain < 0 would not.
    if (!cJSON_IsNumber(size) || !(size->valuedouble >= 0))
        return 0;
    // A size too large for 32 bits saturates at 0xffffffff instead of overflowing the cast.
    return size->valuedouble >= 4294967295.0 ? 0xffffffffu : static_cast<uint32_t>(size->valuedouble);
}

// Only a digest of 64 hexadecimal digits is taken; anything else counts as none.
void copyDigest(char (&to)[65], const cJSON *object)
{
    const cJSON *digest = jsonGetItem(object, "sha256");
    if (!cJSON_IsString(digest) || strlen(digest->valuestring) != 64)
        return;
    // Built in a local buffer so that a bad digit halfway through leaves the destination
    // untouched.
    char lower[65];
    for (int i = 0; i < 64; ++i) {
        char c = digest->valuestring[i];
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex)
            return;
        lower[i] = (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    lower[64] = '\0';
    memcpy(to, lower, sizeof(lower));
}

// Serves both categories and items, which share these member names. A member missing from the JSON
// is not cleared, so a category file without a label keeps the label from the index.
template <typename Record> void copyCommonMembers(Record *to, const cJSON *object)
{
    copyText(to->package, object, "package");
    copyText(to->label, object, "label");
    copyText(to->description, object, "description");
    copyText(to->version, object, "version");
    copyText(to->date, object, "date");
    copyText(to->category, object, "category");
}

bool readFile(const std::string &path, std::string *text)
{
    FILE *fp = fopen(path.c_str(), "rb");
    if (!fp) {
        oprintf("can not open %s\n", path.c_str());
        return false;
    }
    // One byte more than the limit is asked for, so that an oversized file shows itself: 65535
    // bytes read are accepted, 65536 mean the file is too large.
    text->assign(kIndexFileMax + 1, '\0');
    size_t got = fread(&(*text)[0], 1, text->size(), fp);
    fclose(fp);
    if (got > kIndexFileMax) {
        oprintf("%s is larger than %d bytes\n", path.c_str(), static_cast<int>(kIndexFileMax));
        return false;
    }
    text->resize(got);
    return true;
}
} // namespace

bool isSafePackageName(const char *name)
{
    // Dots pass the character test below, so "." and ".." have to be refused by name; a '/' fails
    // that test.
    if (!name || !*name || strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
        return false;
    for (const char *c = name; *c; ++c) {
        bool ok = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '.' ||
                  *c == '_' || *c == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool parseStoreIndexText(const char *text, size_t length, DB_STORE_SERVER *out)
{
    memset(out, 0, sizeof(*out));
    cJSON *root = cJSON_ParseWithLength(text, length);
    if (!cJSON_IsObject(root)) {
        // The text comes with a length and need not be terminated, so the precision bounds what is
        // printed, to 512 bytes at most.
        oprintf("storeParse json fail:\n%.*s\n", static_cast<int>(length > 512 ? 512 : length), text);
        // cJSON_Delete accepts null, so this covers both text that did not parse and a root of
        // another type.
        cJSON_Delete(root);
        return false;
    }
    copyText(out->package, root, "package");
    copyText(out->cache, root, "cache");
    copyText(out->label, root, "label");
    copyText(out->description, root, "description");
    copyText(out->version, root, "version");
    copyText(out->date, root, "date");
    int filled = 0;
    const cJSON *list = jsonGetItem(root, "list");
    const cJSON *element = nullptr;
    if (cJSON_IsArray(list)) {
        cJSON_ArrayForEach(element, list)
        {
            if (filled == kStoreMaxCategories)
                break;
            copyCommonMembers(&out->categories[filled], element);
            ++filled;
        }
    }
    int count = countOf(root);
    // With three list elements, a count of 5 gives 3 and a count of 2 gives 2, leaving the last
    // one out of sight. A missing count gives 0 even though the list was filled.
    out->categoryCount = count < filled ? count : filled;
    cJSON_Delete(root);
    return true;
}

bool parseStoreCategoryText(const char *text, size_t length, DB_STORE_CATEGORY *out)
{
    cJSON *root = cJSON_ParseWithLength(text, length);
    if (!cJSON_IsObject(root)) {
        oprintf("storeParse category json fail\n");
        cJSON_Delete(root);
        return false;
    }
    copyCommonMembers(out, root);
    int filled = 0;
    const cJSON *list = jsonGetItem(root, "list");
    const cJSON *element = nullptr;
    if (cJSON_IsArray(list)) {
        cJSON_ArrayForEach(element, list)
        {
            if (filled == kStoreMaxPackages)
                break;
            DB_STORE_ITEM &item = out->items[filled];
            // Each slot is cleared first because the copy functions skip absent members, and an
            // item parsed here earlier would otherwise show through.
            memset(&item, 0, sizeof(item));
            copyCommonMembers(&item, element);
            item.size = sizeOf(element);
            copyDigest(item.sha256, element);
            ++filled;
        }
    }
    int count = countOf(root);
    out->itemCount = count < filled ? count : filled;
    cJSON_Delete(root);
    return true;
}

std::unique_ptr<DB_STORE_SERVER> storeParseFolder(const std::string &cacheDir)
{
    // The record holds 16 times 256 items, about 2.7 MB, which is too much for many thread stacks,
    // so it lives on the heap.
    auto server = std::make_unique<DB_STORE_SERVER>();
    oprintf("store mem size=%d, item size:%d\n", static_cast<int>(sizeof(DB_STORE_SERVER)),
            static_cast<int>(sizeof(DB_STORE_ITEM)));
    memset(server.get(), 0, sizeof(DB_STORE_SERVER));
    std::string text;
    // Failure returns the zeroed record and not null, so callers may read categoryCount without a
    // check.
    if (!readFile(cacheDir + "/index.json", &text) || !parseStoreIndexText(text.data(), text.size(), server.get()))
        return server;
    for (int i = 0; i < server->categoryCount; ++i) {
        DB_STORE_CATEGORY &category = server->categories[i];
        // The category's name becomes a file name here: one safe component only.
        if (!isSafePackageName(category.package))
            continue;
        // A category whose file can not be read or parsed keeps its members from the index, with
        // an itemCount of 0; the loop goes on with the next.
        if (readFile(cacheDir + "/" + category.package + ".json", &text))
            parseStoreCategoryText(text.data(), text.size(), &category);
    }
    return server;
}

std::unique_ptr<DB_STORE_SERVER> storeParse()
{
    return storeParseFolder(STORE_CACHE_DIR);
}
