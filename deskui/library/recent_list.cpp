/*
 * Maintains the bounded list of recent entries in gRecentList. loadRecentList parses one JSON
 * object per line and passes each usable one to add2RecentList as an append, so file order becomes
 * list order. add2RecentList removes a matching entry, then makes room, then inserts.
 */
#include "deskui/library/recent_list.h"

#include "common/localized_json.h"
#include "common/logger.h"

#include <cjson/cJSON.h>
#include <cstdio>

std::vector<RecentItem> gRecentList;

int add2RecentList(const char *label, const char *launch, const char *rompath, const char *imgpath, int type,
                   bool front)
{
    if (!label || !launch)
        return -1;
    // Only an entry with a ROM path can be the same game again; apps and
    // ports (no ROM path) are added once per launch.
    if (rompath) {
        for (auto it = gRecentList.begin(); it != gRecentList.end(); ++it) {
            if (it->label == label && it->type == type && it->rompath == rompath) {
                // erase() invalidates the iterator, so the loop has to end right after it.
                gRecentList.erase(it);
                break;
            }
        }
    }
    // Room is made at the end opposite the insertion: a front insert drops the last entry, an
    // append drops the first. A full list that has just lost its duplicate holds 19 entries and
    // drops nothing more.
    if (gRecentList.size() >= kRecentListMax) {
        if (front)
            gRecentList.pop_back();
        else
            gRecentList.erase(gRecentList.begin());
    }
    RecentItem item{label, launch, rompath ? rompath : "", imgpath ? imgpath : "", type};
    if (front)
        gRecentList.insert(gRecentList.begin(), std::move(item));
    else
        gRecentList.push_back(std::move(item));
    oprintf("Add2RecentList %s %s %d\n", label, launch, type);
    return 1;
}

void loadRecentList(const char *path)
{
    FILE *fp = fopen(path, "re");
    if (!fp)
        return;
    char line[8192];
    while (fgets(line, sizeof line, fp)) {
        cJSON *object = cJSON_Parse(line);
        if (!object)
            continue;
        const cJSON *label = jsonGetItem(object, "label");
        const cJSON *launch = jsonGetItem(object, "launch");
        const cJSON *rompath = jsonGetItem(object, "rompath");
        const cJSON *imgpath = jsonGetItem(object, "imgpath");
        const cJSON *type = jsonGetItem(object, "type");
        if (cJSON_IsString(label) && cJSON_IsString(launch)) {
            add2RecentList(label->valuestring, launch->valuestring,
                           cJSON_IsString(rompath) ? rompath->valuestring : nullptr,
                           cJSON_IsString(imgpath) ? imgpath->valuestring : nullptr,
                           cJSON_IsNumber(type) ? type->valueint : 0, false);
        }
        // The strings belong to object; add2RecentList has already copied them into the entry.
        cJSON_Delete(object);
    }
    fclose(fp);
}
