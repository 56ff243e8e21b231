/*
 * Builds a toast as a JSON object, prints it as one line of text and writes that line to
 * TOAST_FILE. The public functions only choose the kind, the member order and a replacement for a
 * null text, then share one writer, whose result they return. Since every toast uses the same
 * path, nothing here queues messages.
 */
#include "deskui/library/toast_writer.h"

#include "common/file_helpers.h"
#include "common/logger.h"

#include <cjson/cJSON.h>
#include <cstdlib>
#include <string>

namespace {

// The members of both kinds in their order; only "bg" and "icon" swap.
int writeToast(const char *type, const std::string &message, bool bgFirst)
{
    cJSON *object = cJSON_CreateObject();
    cJSON_AddStringToObject(object, "type", type);
    cJSON_AddStringToObject(object, "id", "com.orvani.osd.msg.lettergroup");
    cJSON_AddNumberToObject(object, "duration", 2000);
    cJSON_AddNumberToObject(object, "size", 0);
    cJSON_AddNumberToObject(object, "x", 490);
    cJSON_AddNumberToObject(object, "y", 30);
    cJSON_AddNumberToObject(object, "w", 80);
    cJSON_AddNumberToObject(object, "h", 80);
    cJSON_AddStringToObject(object, "message", message.c_str());
    cJSON_AddStringToObject(object, "font", "");
    cJSON_AddStringToObject(object, bgFirst ? "bg" : "icon", "");
    cJSON_AddStringToObject(object, bgFirst ? "icon" : "bg", "");
    cJSON_AddNumberToObject(object, "fontsize", 24);
    cJSON_AddStringToObject(object, "fontcolor", "FFFFFFFF");
    char *text = cJSON_PrintUnformatted(object);
    cJSON_Delete(object);
    // Printing gives null when memory runs out; -1 is returned then and the file stays untouched.
    if (!text)
        return -1;
    std::string content = std::string(text) + "\n";
    // The buffer belongs to the caller of cJSON_PrintUnformatted, and content already holds a
    // copy.
    free(text);
    oprintf("toastcmd %s", content.c_str());
    return writeFileAtomic(TOAST_FILE, content.data(), content.size(), false);
}

} // namespace

int ShowToastMessage(const char *text)
{
    return writeToast("default", text ? text : "", false);
}

int ShowLetterToast(char letter)
{
    // One char has no terminator, so a string of length 1 is built from it.
    return writeToast("letter", std::string(1, letter), true);
}

int ShowLetterToast(const char *letter)
{
    return writeToast("letter", letter ? letter : "", true);
}
