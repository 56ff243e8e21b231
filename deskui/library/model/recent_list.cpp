/*
 * Keeps the recently played list in memory and moves it to and from a file with one JSON object a
 * line. Entries read from the file pass through add2RecentList, so the rules on duplicates and
 * size hold for them too. Saving builds the whole text under the lock and writes it after the lock
 * is released, so a slow card does not keep other threads from the list.
 */
#include "deskui/library/model/recent_list.h"

#include "common/file_helpers.h"
#include "common/localized_json.h"
#include "common/logger.h"

#include <cjson/cJSON.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

std::vector<RecentItem> gRecentList;
// Recursive because readRecentList holds it across its calls of add2RecentList, which takes it
// again; a plain mutex would deadlock there.
std::recursive_mutex gRecentListLock;

bool sameRecentEntry(const RecentItem &a, const RecentItem &b)
{
    return a.type == b.type && a.launch == b.launch && a.rompath == b.rompath;
}

int add2RecentList(const char *label, const char *launch, const char *rompath, const char *imgpath, int type,
                   bool front)
{
    if (!label || !launch)
        return -1;
    RecentItem item{label, launch, rompath ? rompath : "", imgpath ? imgpath : "", type};
    std::lock_guard<std::recursive_mutex> hold(gRecentListLock);
    for (auto it = gRecentList.begin(); it != gRecentList.end(); ++it) {
        if (sameRecentEntry(*it, item)) {
            // The erase invalidates the iterator, so the loop has to stop here.
            gRecentList.erase(it);
            break;
        }
    }
    // Checked after the duplicate is gone: adding an entry already in a full list of 20 leaves 19,
    // and no other entry is dropped.
    if (gRecentList.size() >= kRecentListMax) {
        if (front)
            gRecentList.pop_back();
        else
            gRecentList.erase(gRecentList.begin());
    }
    if (front)
        gRecentList.insert(gRecentList.begin(), std::move(item));
    else
        gRecentList.push_back(std::move(item));
    oprintf("Add2RecentList %s %s %d\n", label, launch, type);
    return 1;
}

namespace {
constexpr size_t kRecentLineMax = 1024 * 1024;
} // namespace

void readRecentList(FILE *fp)
{
    std::lock_guard<std::recursive_mutex> hold(gRecentListLock);
    // Lines are read whole: one the menu wrote is never cut, however many
    // control bytes its label escapes.
    std::string line;
    while (readLine(fp, &line, kRecentLineMax)) {
        cJSON *object = cJSON_Parse(line.c_str());
        // A line that does not parse is skipped and the reading goes on, so one damaged line costs
        // one entry.
        if (!object)
            continue;
        const cJSON *label = jsonGetItem(object, "label");
        const cJSON *launch = jsonGetItem(object, "launch");
        const cJSON *rompath = jsonGetItem(object, "rompath");
        const cJSON *imgpath = jsonGetItem(object, "imgpath");
        const cJSON *type = jsonGetItem(object, "type");
        // Only label and launch are required. A missing or mistyped path is stored as empty and a
        // missing type as 0.
        if (cJSON_IsString(label) && cJSON_IsString(launch)) {
            add2RecentList(label->valuestring, launch->valuestring,
                           cJSON_IsString(rompath) ? rompath->valuestring : nullptr,
                           cJSON_IsString(imgpath) ? imgpath->valuestring : nullptr,
                           cJSON_IsNumber(type) ? type->valueint : 0, false);
        }
        cJSON_Delete(object);
    }
}

void loadRecentList(const char *path)
{
    FILE *fp = fopen(path, "re");
    if (!fp)
        return;
    readRecentList(fp);
    fclose(fp);
}

bool recentListText(std::string *text)
{
    text->clear();
    std::lock_guard<std::recursive_mutex> hold(gRecentListLock);
    for (const RecentItem &item : gRecentList) {
        cJSON *object = cJSON_CreateObject();
        cJSON_AddStringToObject(object, "label", item.label.c_str());
        if (!item.rompath.empty())
            cJSON_AddStringToObject(object, "rompath", item.rompath.c_str());
        if (!item.imgpath.empty())
            cJSON_AddStringToObject(object, "imgpath", item.imgpath.c_str());
        cJSON_AddStringToObject(object, "launch", item.launch.c_str());
        cJSON_AddNumberToObject(object, "type", item.type);
        // Unformatted output has no line breaks, and one inside a label is escaped, so each entry
        // stays on one line as readRecentList needs.
        char *line = cJSON_PrintUnformatted(object);
        cJSON_Delete(object);
        if (!line)
            return false;
        *text += line;
        *text += '\n';
        cJSON_free(line);
    }
    return true;
}

int saveRecentList(const char *path)
{
    std::string text;
    // On failure the text may hold only part of the list, so nothing is written and the old file
    // stays.
    if (!recentListText(&text))
        return -1;
    if (writeFileAtomic(path, text.data(), text.size(), true) != 0) {
        oprintf("write %s fail\n", path);
        return -1;
    }
    return 0;
}

int clearRecentList(const char *path)
{
    std::lock_guard<std::recursive_mutex> hold(gRecentListLock);
    gRecentList.clear();
    // A file that is already missing counts as deleted.
    int rc = unlink(path) == 0 || errno == ENOENT ? 0 : -1;
    if (rc != 0)
        oprintf("remove %s fail: %s\n", path, strerror(errno));
    sync();
    return rc;
}
