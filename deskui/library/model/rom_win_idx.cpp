/*
 * Keeps list positions in gRomIdxs and carries them to and from a JSON file. Saving builds the
 * text from the vector and writes it whole; loading parses the text, checks each record and passes
 * it to add2SubWinIdx, so restored positions merge into those already held instead of replacing
 * the vector.
 */
#include "deskui/library/model/rom_win_idx.h"

#include "common/file_helpers.h"
#include "common/localized_json.h"
#include "common/logger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

std::vector<RomWinIdx> gRomIdxs;

void add2SubWinIdx(const std::string &key, int cursor, int pageStart, int pageEnd)
{
    bool found = false;
    for (RomWinIdx &idx : gRomIdxs) {
        if (idx.key == key) {
            idx.cursor = cursor;
            idx.pageStart = pageStart;
            idx.pageEnd = pageEnd;
            found = true;
        }
    }
    if (!found)
        gRomIdxs.push_back({key, cursor, pageStart, pageEnd});
}

std::string listPositionsText()
{
    cJSON *root = cJSON_CreateObject();
    cJSON *list = cJSON_AddArrayToObject(root, "list");
    for (const RomWinIdx &position : gRomIdxs) {
        cJSON *record = cJSON_CreateObject();
        cJSON_AddStringToObject(record, "rompath", position.key.c_str());
        cJSON_AddNumberToObject(record, "pos", position.cursor);
        cJSON_AddNumberToObject(record, "start", position.pageStart);
        cJSON_AddNumberToObject(record, "end", position.pageEnd);
        cJSON_AddItemToArray(list, record);
    }
    char *text = cJSON_Print(root);
    cJSON_Delete(root);
    // A failed print becomes an empty string, which writeListPositions takes as failure and leaves
    // the file alone. With no positions the text is still an object with an empty list, so the
    // file is then rewritten.
    std::string saved = text ? text : "";
    free(text);
    return saved;
}

int writeListPositions()
{
    oprintf("%d idxs need to be saved\n", static_cast<int>(gRomIdxs.size()));
    std::string text = listPositionsText();
    if (text.empty())
        return -1;
    int rc = writeFileAtomic(LIST_POSITIONS_FILE, text.data(), text.size(), false);
    oprintf("save %s\n", text.c_str());
    return rc;
}

int readListPositionsText(const char *text)
{
    cJSON *root = text ? cJSON_Parse(text) : nullptr;
    if (!root)
        return -1;
    int restored = 0;
    const cJSON *element = nullptr;
    cJSON_ArrayForEach(element, jsonGetItem(root, "list"))
    {
        const cJSON *rompath = jsonGetItem(element, "rompath");
        const cJSON *pos = jsonGetItem(element, "pos");
        const cJSON *start = jsonGetItem(element, "start");
        const cJSON *end = jsonGetItem(element, "end");
        // A record with a missing or mistyped field is skipped alone; the rest are still read.
        if (!cJSON_IsString(rompath) || !cJSON_IsNumber(pos) || !cJSON_IsNumber(start) || !cJSON_IsNumber(end))
            continue;
        std::string path = rompath->valuestring;
        // Cursor 3 with page 0 to 9 passes the check below; page 5 to 4 is dropped.
        int cursor = pos->valueint, first = start->valueint, last = end->valueint;
        // The file outlives the lists it describes: a position that no list
        // could have written is dropped rather than handed to one (the list
        // still clamps what it takes to its own rows).
        if (!isCleanAbsolutePath(path) || cursor < 0 || first < 0 || last < first) {
            oprintf("drop list position %s %d %d %d\n", path.c_str(), cursor, first, last);
            continue;
        }
        // A key that occurs twice in the file ends with the later values, yet counts twice in the
        // result.
        add2SubWinIdx(path, cursor, first, last);
        ++restored;
    }
    cJSON_Delete(root);
    return restored;
}

int readListPositions()
{
    FILE *fp = fopen(LIST_POSITIONS_FILE, "re");
    if (!fp) {
        oprintf("open %s fail\n", LIST_POSITIONS_FILE);
        return -1;
    }
    char *text = nullptr;
    int rc = loadContent(LIST_POSITIONS_FILE, fp, &text);
    fclose(fp);
    // -1 means the file could not be read or parsed, while 0 means it was parsed but gave no
    // usable record.
    int restored = rc == 0 ? readListPositionsText(text) : -1;
    free(text);
    return restored;
}
