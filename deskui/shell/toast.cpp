/*
 * Sends toasts to the overlay through a single file: the two show functions fill a table of
 * members, and writeToast turns it into one line of JSON and writes it out. With just one file, a
 * newer toast takes the place of one not yet read.
 */
#include "deskui/shell/toast.h"

#include "common/file_helpers.h"
#include "common/logger.h"

#include <cjson/cJSON.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {
// {"duration", nullptr, 2000} becomes "duration":2000, while {"font", "", 0} becomes "font":""
// because an empty text is still a text.
struct Member {
    const char *name;
    const char *text; // null: a number
    int number;
};

// The members in the overlay's order; cJSON escapes quotes, backslashes and
// control characters, so the file is valid JSON whatever the text holds.
void writeToast(const Member *members, size_t count)
{
    cJSON *toast = cJSON_CreateObject();
    for (size_t i = 0; i < count; ++i) {
        if (members[i].text)
            cJSON_AddStringToObject(toast, members[i].name, members[i].text);
        else
            cJSON_AddNumberToObject(toast, members[i].name, members[i].number);
    }
    char *json = cJSON_PrintUnformatted(toast);
    cJSON_Delete(toast);
    if (!json)
        return;
    std::string text = std::string(json) + "\n";
    free(json);
    // The result is ignored because the folder usually exists already; a real failure shows up
    // when the file is written.
    mkdir("/tmp/orvani_osd", 0777);
    // The overlay reads the file whenever it appears: it must never see half.
    if (writeFileAtomic(TOAST_FILE, text.data(), text.size(), false) != 0)
        oprintf("write %s fail\n", TOAST_FILE);
    oprintf("toastcmd %s\n", text.c_str());
}
} // namespace

void ShowToastMessage(const char *text)
{
    // A null text is turned into "", since a null in the table would send the message as the
    // number 0.
    const Member members[] = {
        {"type", "default", 0}, {"id", "com.orvani.osd.msg.lettergroup", 0},
        {"duration", nullptr, 2000}, {"size", nullptr, 0},
        {"x", nullptr, 490}, {"y", nullptr, 30}, {"w", nullptr, 80}, {"h", nullptr, 80},
        {"message", text ? text : "", 0}, {"font", "", 0}, {"icon", "", 0}, {"bg", "", 0},
        {"fontsize", nullptr, 24}, {"fontcolor", "FFFFFFFF", 0},
    };
    writeToast(members, sizeof members / sizeof members[0]);
}

void ShowLetterToast(char letter)
{
    // The table needs a C string, so the letter gets its own terminator. The array outlives the
    // writeToast call that reads it.
    const char message[2] = {letter, '\0'};
    const Member members[] = {
        {"type", "letter", 0}, {"id", "com.orvani.osd.msg.lettergroup", 0},
        {"duration", nullptr, 2000}, {"size", nullptr, 0},
        {"x", nullptr, 490}, {"y", nullptr, 30}, {"w", nullptr, 80}, {"h", nullptr, 80},
        {"message", message, 0}, {"font", "", 0}, {"bg", "", 0}, {"icon", "", 0},
        {"fontsize", nullptr, 24}, {"fontcolor", "FFFFFFFF", 0},
    };
    writeToast(members, sizeof members / sizeof members[0]);
}
