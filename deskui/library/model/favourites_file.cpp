#include "deskui/library/model/favourites_file.h"

#include "common/file_helpers.h"
#include "common/localized_json.h"
#include "common/logger.h"

#include <cjson/cJSON.h>
#include <cstring>

namespace {
// Far above the longest line the menu writes; see favourite_entries.h.
constexpr size_t kLineMax = 1024 * 1024;
} // namespace

bool isFavourite(FILE *favourites, const char *path)
{
    if (!favourites || !path)
        return false;
    const std::string quoted = std::string("\"") + path + "\"";
    rewind(favourites);
    std::string line;
    while (readLine(favourites, &line, kLineMax)) {
        if (line.find(quoted) != std::string::npos) {
            oprintf("isFavourite found %s in file line(%s)\n", path, line.c_str());
            return true;
        }
    }
    return false;
}

int removeFavouritesOf(const std::string &rompath)
{
    FILE *in = fopen(FAVOURITES_FILE, "re");
    if (!in)
        return 0;
    std::string kept;
    int removed = 0;
    std::string line;
    while (readLine(in, &line, kLineMax)) {
        cJSON *object = cJSON_Parse(line.c_str());
        if (!object)
            continue;
        const cJSON *name = jsonGetItem(object, "label");
        const cJSON *path = jsonGetItem(object, "rompath");
        bool drop = !cJSON_IsString(name) || (cJSON_IsString(path) && rompath == path->valuestring);
        cJSON_Delete(object);
        if (drop)
            ++removed;
        else
            kept += line;
    }
    fclose(in);
    if (removed == 0)
        return 0;
    // Written beside the file and renamed over it: a copy through /tmp
    // could not be renamed onto the card, and a cut copy must never
    // replace the favourites.
    if (writeFileAtomic(FAVOURITES_FILE, kept.data(), kept.size(), true) != 0) {
        oprintf("rewrite %s fail\n", FAVOURITES_FILE);
        return 0;
    }
    return removed;
}
