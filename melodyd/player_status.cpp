/*
 * Reads the player's status file afresh on each call and picks two strings out of its JSON.
 * Nothing is cached, so two calls may describe different songs.
 */
#include "player_status.h"

#include "music_paths.h"

#include "common/file_helpers.h"

#include <cjson/cJSON.h>
#include <cstdio>
#include <cstdlib>

cJSON *player_status_load()
{
    FILE *fp = fopen(PLAYER_STATUS_FILE, "re");
    if (!fp)
        return nullptr;
    char *text = nullptr;
    int rc = loadContent(PLAYER_STATUS_FILE, fp, &text);
    fclose(fp);
    cJSON *status = rc == 0 ? cJSON_Parse(text) : nullptr;
    free(text);
    // Valid JSON of another type, such as [] or 3, is refused here, so callers can look up keys
    // directly.
    if (status && !cJSON_IsObject(status)) {
        cJSON_Delete(status);
        status = nullptr;
    }
    return status;
}

int loadplaystatus(std::string *status, std::string *filename)
{
    // Cleared first, so that -1 leaves both empty.
    status->clear();
    filename->clear();
    cJSON *root = player_status_load();
    if (!root)
        return -1;
    cJSON *item = cJSON_GetObjectItem(root, "status");
    if (cJSON_IsString(item))
        *status = item->valuestring;
    item = cJSON_GetObjectItem(root, "filename");
    if (cJSON_IsString(item))
        *filename = item->valuestring;
    cJSON_Delete(root);
    return 0;
}
