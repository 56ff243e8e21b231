/*
 * Reads which labels of a root are shown or hidden into one shared vector, answers lookups from
 * it, and writes such a list back as JSON. Each load replaces the vector, so showOfLabel speaks
 * for the root loaded last. Saving works from the caller's list and leaves the vector as it was.
 * Loading and saving log a failure but still return 0, so the result tells the caller nothing.
 */
#include "deskui/library/model/show_conf.h"

#include "common/file_helpers.h"
#include "common/localized_json.h"
#include "common/logger.h"

#include <cjson/cJSON.h>
#include <cstdlib>
#include <cstring>

std::vector<ShowConf> sShowConfList;

namespace {
std::string showFileOf(const char *root)
{
    return std::string(root) + "/show.json";
}
} // namespace

int loadShowConf(const char *root)
{
    // Emptied before anything can fail, so after a failed load no label of the previous root still
    // hides an item.
    sShowConfList.clear();
    std::string path = showFileOf(root);
    FILE *fp = fopen(path.c_str(), "rbe");
    if (!fp) {
        oprintf("open %s fail\n", path.c_str());
        return 0;
    }
    char *text = nullptr;
    int rc = loadContent(path.c_str(), fp, &text);
    fclose(fp);
    if (rc != 0) {
        oprintf("load %s fail\n", path.c_str());
        free(text);
        return 0;
    }
    cJSON *array = cJSON_Parse(text);
    free(text);
    // Invalid JSON parses to null, which is no array, and cJSON_Delete accepts null as well.
    if (cJSON_IsArray(array)) {
        const cJSON *element = nullptr;
        cJSON_ArrayForEach(element, array)
        {
            const cJSON *label = jsonGetItem(element, "label");
            const cJSON *show = jsonGetItem(element, "show");
            // "show": false is a boolean, not a number: the entry is ignored.
            if (!cJSON_IsString(label) || !label->valuestring || !cJSON_IsNumber(show))
                continue;
            sShowConfList.push_back({label->valuestring, show->valuedouble != 0});
        }
    }
    cJSON_Delete(array);
    return 0;
}

int showOfLabel(const std::string &label)
{
    // With a label listed twice, the first entry decides.
    for (const ShowConf &conf : sShowConfList)
        if (conf.label == label)
            return conf.show ? 1 : 0;
    return 1;
}

int saveShowConf(const char *rootDir, const std::vector<ShowConf> &list)
{
    // An existing file is kept here, not emptied.
    if (list.empty())
        return 0;
    cJSON *array = cJSON_CreateArray();
    for (const ShowConf &conf : list) {
        cJSON *element = cJSON_CreateObject();
        cJSON_AddStringToObject(element, "label", conf.label.c_str());
        cJSON_AddNumberToObject(element, "show", conf.show ? 1 : 0);
        cJSON_AddItemToArray(array, element);
    }
    char *text = cJSON_Print(array);
    cJSON_Delete(array);
    std::string path = showFileOf(rootDir);
    if (!text) {
        oprintf("open %s fail\n", path.c_str());
        return 0;
    }
    size_t length = strlen(text);
    // Written beside and renamed over, so a power cut never leaves half a
    // file that would show every hidden item again.
    if (writeFileAtomic(path.c_str(), text, length, false) != 0)
        oprintf("open %s fail\n", path.c_str());
    else
        oprintf("write %s %d bytes\n", path.c_str(), static_cast<int>(length));
    cJSON_free(text);
    return 0;
}
